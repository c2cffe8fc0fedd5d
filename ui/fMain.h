#pragma once
// The main window: the "File" menu and five pages that show the opened
// picture and the intermediate pictures of the ball detection. It owns the
// program's data and state; the palette's commands work on them through it.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "detection/DetectRefBalls.h"
#include "detection/ScaleSearch.h"
#include "edges/Matrix.h"
#include "imaging/Vision.h"
#include "session/PolygonMarking.h"
#include "session/MeasurementSession.h"
#include "platform/OutputTarget.h"
#include "results/LatestRow.h"
#include "results/ResultRow.h"
#include "settings/Settings.h"
#include "ui/FileDialog.h"
#include "ui/PictureView.h"
#include "ui/StatusLine.h"
#include "ui/Tool.h"

class QAction;
class QMenu;
class TPictureZoom;
class TStatusLine;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class TfTools;
class TMarkingOverlay;
class TBackgroundRun;
struct TRunOutcome;

// Called on the window's thread once a command that works in the background has ended.
using TRunDone = std::function<void(const TRunOutcome& outcome)>;
class TResultsDock;
class TScaleSearchMenu;
class TFocalLengthMenu;
class TFanViewMenu;
class TRegionCommands;

class TfMain : public QMainWindow {
  Q_OBJECT

 public:
  TfMain();
  ~TfMain() override;

  // Components
  QMenu* File = nullptr;
  QAction *Open1 = nullptr, *Path1 = nullptr, *Save1 = nullptr, *SaveAccu1 = nullptr,
          *SaveEdge1 = nullptr, *SaveVote1 = nullptr, *mnTools = nullptr, *Close1 = nullptr;
  QAction *SaveMeasurement1 = nullptr, *OpenMeasurement1 = nullptr;
  // "Ansicht": the zoom of the "Image" page
  QMenu* mnView = nullptr;
  QAction *mnZoomIn = nullptr, *mnZoomOut = nullptr, *mnZoom100 = nullptr, *mnZoomFit = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QScrollArea *ScrollBox1 = nullptr, *ScrollBox2 = nullptr, *ScrollBox3 = nullptr;
  TPictureView *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr, *Image4 = nullptr;
  QPlainTextEdit *Memo1 = nullptr, *Memo2 = nullptr;
  QPushButton *Button1 = nullptr, *Button2 = nullptr;
  // Taking vertices back ("Bearbeiten") and the results table ("Ergebnisse").
  QMenu *mnEdit = nullptr, *mnResults = nullptr;
  QAction *mnRemoveVertex = nullptr, *mnDropPolygon = nullptr, *mnShowResults = nullptr,
          *mnCopyResults = nullptr, *mnSaveResults = nullptr;
  QAction* mnDeleteResults = nullptr;  // "Zeilen löschen": the selected rows
  TResultsDock* Results = nullptr;
  TMarkingOverlay* MarkingOverlay = nullptr;
  TPictureZoom* Zoom1 = nullptr;  // zoom of Image1
  std::unique_ptr<TStatusLine> StatusLine;
  TScaleSearchMenu* ScaleSearch = nullptr;  // "Ansicht" → "Kugelsuche"
  TFocalLengthMenu* FocalLength = nullptr;  // "Ansicht" → "Brennweite (35 mm)…"
  TFanViewMenu* FanView = nullptr;          // "Ansicht" → how fans and lines are drawn
  TRegionCommands* RegionCommands = nullptr;  // "Flächen": the list and the automatic outlines
  // Regions closed, taken out or named outside the clicks: the measurement is unsaved.
  void MeasurementChanged() { FMeasurementUnsaved = true; }

  // Data
  static constexpr int ChartWidth = kChartWidth, ChartHeight = kChartHeight;  // the "Votes" page's chart
  bool FToolsVisible = false;
  TPolygonMarking FPolygonMarking;  // marking mode FMarking, PolyPoints, PolyCount
  CTImage EdgeImage, MagImage;
  std::vector<TResultRow> FResults;   // per successful area command a row per region, then the total row
  TScaleReport FScaleReport;  // of the last completed run
  // The shown picture's measurement: its file (absolute, empty before the
  // first), size as loaded, unmarked halved picture, objects, balls and fans.
  // The marks go into Image1's picture.
  TMeasurementSession& Session() const { return *FSession; }
  // The settings as the file holds them now, read where a command begins.
  const TSettings& RefreshSettings();

  // What the availability of the commands and the palette's optional parts
  // follow; updateActions() turns it into enabled and visible states.
  struct TUiState {
    bool RunInProgress = false;    // a command works in the background
    bool Detecting = false;        // that command is a detection run
    bool BallTableShown = false;
    bool AreaLabelsShown = false;
    bool CloseRequested = false;   // a close arrived during a run
    bool Detected = false;         // a run ended since the picture was opened
    bool AreaShown = false;        // the labels show the area of the polygons as they are
    std::string DetectionNote;     // which ball rows the last run changed
  } State;
  void updateActions();
  // What the last detection run found, in the status bar for a few seconds.
  void ShowDetectionOutcome();

  // The palette registers itself here; the window never owns it.
  void AttachTools(TfTools* tools);
  TfTools* Tools() const { return FTools; }

  // Tests and the start-up file argument bypass the dialogs: a hook returns the
  // chosen file name, or an empty text for a cancelled dialog.
  std::function<std::string()> OpenDialogHook;
  std::function<std::string()> SaveDialogHook;
  // The detection run itself; tests put a failing one in its place.
  std::function<void(TDetectionTargets&, tLabelObjcts&, TRunObserver&, const TScaleChoice&, TScaleReport*)>
      DetectionRun;

  // Commands
  void OpenPicture(const std::string& path);  // throws; changes nothing then
  void StartNewMeasurement();
  // A new picture or measurement: no tool is on, and the status bar says
  // which one went off.
  void DropTool();
  void PrepareTools();
  void ToggleTools();
  void SaveToolsPosition();
  // The detection run and the two diagnostic commands work on a thread of
  // their own; done follows on the window's thread.
  void DetectRefBalls(TRunDone done);
  void ToggleAreaMarking();
  // The tool the picture's clicks go to; switching to one switches every
  // other off, the palette's button and the menu's items with it.
  TTool ActiveTool() const;
  void SetTool(TTool tool);
  // Something the shown area depends on changed (diameters, focal length,
  // detection, line scale, regions): the figures shown are computed again,
  // or taken away when they can no longer be.
  void AreaInputsChanged();
  void ShowPolygon(TRunDone done);
  void CountBlackPixels(TRunDone done);
  // The rows of the results table for the area the palette has just
  // computed, a row per region and the total, with their perspective-corrected
  // figures when there are any.
  void AddResult(const TPerspectiveRun& perspective);
  // A region renamed in the list: its row of the last area command, when
  // that measured the regions as they are, takes the name.
  void RenameResult(size_t region);
  // Measurement files. Both throw; a file that is damaged or does not fit
  // its picture's balls changes nothing in the window. An opened
  // measurement is shown once its detection run has ended; a refusal found
  // then is shown as an error.
  void SaveMeasurement(const std::string& path);
  void OpenMeasurement(const std::string& path);

  // A command in the background disables every command that would disturb
  // it; opening a picture cancels it, and so does a close, which takes place
  // when the run has ended. Nothing a cancelled run reports reaches the window.
  void CancelRun();
  bool CloseRequested() const { return State.CloseRequested; }
  // Work that would be lost: polygons closed since the measurement was last
  // saved or opened, and results rows added or deleted since the table was
  // last saved as CSV.
  bool MeasurementUnsaved() const;
  bool ResultsUnsaved() const { return FResultsUnsaved; }
  // The results table is kept beside the settings file across restarts.
  static std::string ResultsStorePath();
  void CloseIfRequested();

 public slots:
  void Open1Click();
  void SaveAccu1Click();
  void SaveEdge1Click();
  void Save1Click();
  void SaveVote1Click();
  void mnRemoveVertexClick();
  void mnDropPolygonClick();
  void mnSaveResultsClick();
  void mnDeleteResultsClick();
  void SaveMeasurement1Click();
  void OpenMeasurement1Click();
  void mnToolsClick();
  void Close1Click();
  void Button1Click();
  void Button2Click();
  void Image1MouseDown(Qt::MouseButton button, int x, int y);
  void Image1PointerMoved(int x, int y);
  void Image1PointerLeft();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;  // FormKeyDown
  void moveEvent(QMoveEvent* event) override;

 private:
  void CreateMenu();
  void CreateViewMenu();
  void CreatePages();
  void CreateStatusBar();
  void UpdateStatus();
  // A closed region and a scale for it: the area command can run.
  bool AreaReady() const {
    return FSession->Triangles().Count() > 0 && (FSession->Balls() || FSession->LineScale());
  }
  TWorkflowState Workflow() const;
  void RestoreWindowFrame();
  void PlaceTools();
  void FitOuterSize();
  std::string AskOpenFileName();
  void CreateEditMenu();
  void CreateResultsMenu();
  std::string AskSaveFileName(const TFileDialogRequest& request);
  TFileDialogRequest SaveRequest(const std::string& title, const std::string& suggestedName,
                                 const std::string& filter, const std::string& defaultSuffix) const;
  void SavePicture(const TPictureView& view, const std::string& title);
  // The name a save dialog chose as it will be written (extended adds an
  // extension), once the user agreed to replace an existing file; empty
  // when cancelled or when it would destroy the open picture, a picture or a
  // measurement (said so).
  std::string AskSavePath(const TFileDialogRequest& request, TFileContent writes,
                          const std::function<std::string(const std::string&)>& extended);
  bool SaveResultsAsked();      // false: cancelled or failed
  bool SaveMeasurementAsked();  // false: cancelled or failed
  // Asks, for each thing that would be lost, whether to save it: the
  // measurement, and on closing also the results rows as CSV. False: stay.
  bool MayDropWork(bool closing);
  bool MayDropMeasurement();
  bool MayDropResults();
  // "bild.jpg": the shown picture's file name, for questions and titles.
  std::string PictureName() const;
  void LoadResults();
  void RemoveResultRows();
  void StoreResults();
  struct TAsidePages;
  void DetectAside(const std::shared_ptr<TAsidePages>& pages, std::function<void()> detected);
  void ShowOpenedMeasurement(TAsidePages& pages, std::unique_ptr<TMeasurementSession> session);
  void SaveShownPicture(const TPictureView& view, const std::string& nameSuffix, const std::string& title);
  TBackgroundRun& StartRun(bool detection);
  void ShowRunProgress(TBackgroundRun& run);
  void RunEnded(const TRunOutcome& outcome, const TRunDone& done);

  TfTools* FTools = nullptr;
  std::unique_ptr<TMeasurementSession> FSession = std::make_unique<TMeasurementSession>();
  TSettings FSettings;
  bool FPrepared = false;
  bool FOuterSizeFitted = false;
  QSize FOuterSize;  // the outer size the window is fitted to once it has a frame
  std::unique_ptr<TBackgroundRun> FRun;  // the command working in the background
  bool FMeasurementUnsaved = false, FResultsUnsaved = false;
  bool FStoreErrorShown = false;  // an unwritable results store is said once
  TLatestRow FLatestRow;
};
