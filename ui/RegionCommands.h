#pragma once
// The window's regions: the list "Flächen", the outline by a click
// ("Umriss automatisch") and the regions found without clicks ("Flächen
// automatisch finden"). Outlines found either way close as a clicked polygon
// closes (marks, fan, nearest balls) and are measured by the area command.
#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "session/MeasurementSession.h"
#include "imaging/Vision.h"
#include "platform/Raster.h"
#include "session/FoundRegions.h"
#include "ui/Tool.h"

class QAction;
class QMenu;
class QPainter;
class TfMain;
class TRegionsDock;

class TRegionCommands : public QObject {
  Q_OBJECT

 public:
  // Adds the menu "Flächen" and the dock to the window.
  explicit TRegionCommands(TfMain& main);

  QMenu* Menu = nullptr;
  // "Flächenmarkierung", the palette's button in the menu, beside the other tools.
  QAction* MarkingTool = nullptr;
  QAction *OutlineTool = nullptr, *FindRegions = nullptr, *ShowList = nullptr;
  QAction* SplitTouching = nullptr;  // "Berührende Flächen trennen": what FindRegions does with touching leaves
  QAction* LengthTool = nullptr;  // "Strecke": two left clicks, the real length between them
  // "Maßstab aus Strecke setzen…": two left clicks over a known length, then
  // that length; "Maßstab aus Strecke entfernen" gives the balls back.
  QAction *ScaleTool = nullptr, *ClearScale = nullptr;
  // Asks the line's real length in unit, pixels long; none: cancelled.
  // Tests answer in its place.
  std::function<std::optional<double>(double pixels, const std::string& unit)> AskLengthHook;
  TRegionsDock* Dock = nullptr;

  // A mouse button on the picture while "Umriss automatisch" is on: a left
  // click grows the region around the pixel, a right click closes the grown
  // outline. While "Strecke" is on, two left clicks measure the line between
  // them. True when the click was a tool's.
  bool MouseDown(Qt::MouseButton button, int x, int y);
  // Before the first region of a picture closes: the picture to go back to
  // when regions are taken out.
  void BeforeRegionCloses();
  // The regions changed (closed, taken out, a new picture): the list shows
  // their names until the area command has measured them.
  void RegionsChanged();
  // The area command has measured every region; perspective: its corrected figures.
  void AreaComputed(const TPerspectiveRun& perspective);
  // The regions drawn again as the canvas now draws them, and their area
  // with its lines when it is shown.
  void RedrawFans();
  void updateActions();
  // The status bar's hint for the tool that is on; empty when none is.
  QString ActiveToolHint() const;
  // Which of its tools is on (never Marking, which the window keeps).
  TTool ActiveTool() const;
  // Checks tool's item, and only that one, and starts its clicks afresh.
  void ShowTool(TTool tool);

  // The outline the tool shows, empty for none.
  const std::vector<TPoint>& GrownOutline() const { return FGrown.Outline; }

 public slots:
  void OutlineToolClick();
  void LengthToolClick();
  void ScaleToolClick();
  void ClearScaleClick();
  void FindRegionsClick();
  void DeleteRegion(int region);

 private:
  void Grow();
  void LineClick(TPoint p);
  void MeasureLine(TPoint a, TPoint b);
  void SetScale(TPoint a, TPoint b);
  void ScaleChanged();
  std::optional<double> AskLength(double pixels, const std::string& unit);
  bool LineToolOn() const;
  void CloseOutlines(const std::vector<std::vector<TPoint>>& outlines);
  void RedrawRegions();
  void Paint(QPainter& painter) const;
  void FillList();
  void NameEdited(int region, const QString& name);

  TfMain& FMain;
  std::optional<TPoint> FSeed;  // the tool's last click
  TRegionOutline FGrown;
  int FHighlighted = -1;        // the list's selected region
  TBitmap FBeforeRegions;       // the picture before its first region closed
  std::string FBeforePath;      // whose picture that is
  bool FComputed = false;       // the list's figures are the area command's
  TPerspectiveRun FPerspective; // of the last area command
  std::optional<TPoint> FLineStart, FCursor;  // "Strecke": its first click, the cursor
  std::optional<std::pair<TPoint, TPoint>> FLine;  // the line measured last
};
