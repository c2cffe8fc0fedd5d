#pragma once
// The tool palette: a small window that floats above the main window and
// carries every command on the picture, the ball table, the progress of a
// detection run and the area result. It computes nothing itself; each command
// calls into the main window, whose updateActions() sets what is usable.
#include <QWidget>
#include <memory>
#include <optional>

#include "camera/TrueAreaRun.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;
class TfMain;
class TGridBallTable;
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
  void FillBallGrid();
  // A picture opened: the heading and one empty row, scrolled to the top.
  void ClearBallGrid();

 public slots:
  void sbRefBallClick();
  void sbAreaSelectClick();
  void sbTestClick();
  void sbCalcClick();
  void sbAreaCalcClick();

 protected:
  void showEvent(QShowEvent* event) override;    // FormShow
  void closeEvent(QCloseEvent* event) override;  // FormClose
  void resizeEvent(QResizeEvent* event) override;

 private:
  QToolButton* ToggleButton(const char* caption, int top);
  void CreateBallGrid();
  void CreateShortcuts();
  TPerspectiveRun ShowPerspective(const TSettings& settings);
  void BallsDetected(const TRunOutcome& run);
  std::string TakeDetection();
  void RaiseWhenDone(const TRunOutcome& run, QToolButton* button);

  TfMain& FMain;
  std::unique_ptr<TGridBallTable> FBallTable;
  int FLaidOutHeight;  // the height the controls are placed for
};
