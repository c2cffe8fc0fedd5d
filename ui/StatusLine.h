#pragma once
// The main window's status bar: a one-line hint of the next step, the picture
// pixel under the cursor and the zoom of the "Image" page.
#include <QString>

class QLabel;
class QStatusBar;

// What the next step depends on.
struct TWorkflowState {
  bool PictureOpen = false;
  bool RunInProgress = false;
  bool Detected = false;  // a detection run ended since the picture was opened
  int AcceptedBalls = 0;  // of that run
  bool Marking = false;
  bool MarkingOpen = false;  // the next left click starts a polygon or adds to one not closed yet
  bool AreaReady = false;  // a region is closed: the area can be computed once there is a scale
  bool AreaShown = false;  // the area of the closed polygons is shown
  QString Note;            // what the last detection changed in the ball table
  QString NoBallText;      // why the run found no ball, when it can tell
  QString LineScale;       // "Maßstab: Strecke 100 mm = 812,4 px" when one is set; empty: the balls
  QString ToolHint;        // what the region tool that is on asks for; empty: none is on
};

QString NextStepHint(const TWorkflowState& state);
// What the detection run that has just ended found: the accepted balls, or
// why there is none, and what changed in the ball table.
QString DetectionOutcome(const TWorkflowState& state);
// "1 Referenzkugel akzeptiert", "3 Referenzkugeln akzeptiert", or "Keine
// Referenzkugel akzeptiert".
QString AcceptedBallsText(int accepted);
QString ZoomText(double zoom);  // "100 %"

class TStatusLine {
 public:
  // Puts its labels into the bar, which owns them.
  explicit TStatusLine(QStatusBar& bar);

  QLabel* Hint = nullptr;
  QLabel* Pixel = nullptr;
  QLabel* Zoom = nullptr;

  void ShowHint(const TWorkflowState& state);
  // The detection's outcome for a few seconds over the hint, whatever tool is on.
  void ShowOutcome(const TWorkflowState& state);
  static constexpr int OutcomeMilliseconds = 6000;
  void ShowPixel(int x, int y);
  void ClearPixel();
  void ShowZoom(double zoom);

 private:
  QStatusBar& FBar;
};
