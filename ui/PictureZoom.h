#pragma once
// The zoom of a picture view inside its scroll area: a step in or out, 100 %,
// and fit to the visible area. Ctrl+wheel over the picture or the area around
// it zooms about the cursor, the commands about the area's centre; either way
// the picture point there stays where it was.
#include <QObject>
#include <QPoint>

class QScrollArea;
class TPictureView;

class TPictureZoom : public QObject {
  Q_OBJECT

 public:
  // Lives as long as the scroll area, its parent.
  TPictureZoom(QScrollArea& area, TPictureView& view);

  void ZoomIn();
  void ZoomOut();
  void ZoomToActualSize();
  void FitToWindow();
  // Sets the zoom, keeping the picture point under the viewport position
  // anchor where it is as far as the scroll range allows.
  void ZoomAt(double zoom, QPoint anchor);

  // The next zoom step above (direction > 0) or below the given zoom.
  static double NextStep(double zoom, int direction);

 signals:
  void zoomChanged(double zoom);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPoint ViewportCentre() const;

  QScrollArea& FArea;
  TPictureView& FView;
  int FWheelDelta = 0;  // wheel angle not yet turned into steps
};
