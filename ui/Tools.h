#pragma once
// The tool palette: a small window that floats above the main window and
// carries every command on the picture, the ball table, the progress of a
// detection run and the area result. It computes nothing itself; each command
// calls into the main window, whose updateActions() sets what is usable.
#include <QWidget>
#include <memory>
#include <optional>

#include "session/MeasurementSession.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class TfMain;
class TGridBallTable;
struct TMeasurement;
struct TRunOutcome;
struct TSettings;

class TfTools : public QWidget {
  Q_OBJECT

 public:
  // Created hidden; registers itself with the main window.
  explicit TfTools(TfMain& main);
  ~TfTools() override;

  // Components
  QToolButton *sbRefBall = nullptr, *sbAreaSelect = nullptr, *sbTest = nullptr,
              *sbCalc = nullptr;
  QTableWidget* sgBalls = nullptr;
  QPushButton* sbAreaCalc = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr;
  // The perspective-corrected total under a heading that names it, and its
  // details or why there is none.
  QLabel *LabelTrue = nullptr, *LabelTrueArea = nullptr, *Label3 = nullptr;
  QProgressBar* pb1 = nullptr;

  // The grid as the ball table of the measurement (row 0 the headings).
  TGridBallTable& BallTable() { return *FBallTable; }

  void InitBallGrid();
  // The session's balls with their diameters; the fill is no typing.
  void FillBallGrid();
  // A picture opened: the heading and one empty row, scrolled to the top.
  void ClearBallGrid();
  // The diameter texts a measurement file holds, rows of rejected balls and
  // empty cells included; the session has their numbers already.
  void ShowSavedDiameters(const TMeasurement& measurement, const std::string& fileName);

 signals:
  // A diameter typed into the grid went into the session.
  void diameterTyped();

 public slots:
  void sbRefBallClick();
  void sbAreaSelectClick();
  void sbTestClick();
  void sbCalcClick();
  void sbAreaCalcClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* ToggleButton(const char* caption, int top);
  void CreateBallGrid();
  void CreateShortcuts();
  TPerspectiveRun ShowPerspective(const TSettings& settings);
  void BallsDetected(const TRunOutcome& run);
  std::string TakeDetection();
  void RaiseWhenDone(const TRunOutcome& run, QToolButton* button);
  void CellTyped(int gridRow, int column);

  TfMain& FMain;
  std::unique_ptr<TGridBallTable> FBallTable;
  int FLaidOutHeight;  // the height the controls are placed for
};
