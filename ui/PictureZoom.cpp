#include "ui/PictureZoom.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "ui/PictureView.h"

namespace {

constexpr std::array<double, 14> kSteps = {0.125, 0.25, 1.0 / 3, 0.5, 2.0 / 3, 1,  1.5,
                                           2,     3,    4,       6,   8,       12, 16};
constexpr int kWheelStep = 120;  // one notch of a mouse wheel, in eighths of a degree

}  // namespace

TPictureZoom::TPictureZoom(QScrollArea& area, TPictureView& view)
    : QObject(&area), FArea(area), FView(view) {
  // Over the picture the view gets the wheel first, around it the viewport.
  FArea.viewport()->installEventFilter(this);
  FView.installEventFilter(this);
}

double TPictureZoom::NextStep(double zoom, int direction) {
  // A zoom set by fitting lies between steps; the tolerance keeps a step
  // from being its own successor.
  if (direction > 0) {
    const auto next = std::find_if(kSteps.begin(), kSteps.end(),
                                   [zoom](double step) { return step > zoom * (1 + 1e-9); });
    return next == kSteps.end() ? kSteps.back() : *next;
  }
  const auto next = std::find_if(kSteps.rbegin(), kSteps.rend(),
                                 [zoom](double step) { return step < zoom * (1 - 1e-9); });
  return next == kSteps.rend() ? kSteps.front() : *next;
}

QPoint TPictureZoom::ViewportCentre() const { return FArea.viewport()->rect().center(); }

void TPictureZoom::ZoomIn() { ZoomAt(NextStep(FView.Zoom(), +1), ViewportCentre()); }
void TPictureZoom::ZoomOut() { ZoomAt(NextStep(FView.Zoom(), -1), ViewportCentre()); }
void TPictureZoom::ZoomToActualSize() { ZoomAt(1.0, ViewportCentre()); }

void TPictureZoom::FitToWindow() {
  const QSize picture(FView.Picture().Width(), FView.Picture().Height());
  if (picture.isEmpty()) return;
  // The area without scroll bars, which a fitted picture does not need; a
  // hair less than the exact ratio so that rounding up the size cannot
  // bring them back.
  const QSize room = FArea.maximumViewportSize();
  const double zoom = std::min(static_cast<double>(room.width()) / picture.width(),
                               static_cast<double>(room.height()) / picture.height());
  ZoomAt(zoom * (1 - 1e-9), QPoint(0, 0));
}

void TPictureZoom::ZoomAt(double zoom, QPoint anchor) {
  const QPointF picturePoint = FView.WidgetToPicture(anchor - FView.pos());
  FView.SetZoom(zoom);
  // The scroll ranges follow the view's new size at once (the area watches
  // its resize), so the scroll position can be set right away.
  const QPointF wanted = FView.PictureToWidget(picturePoint) - anchor;
  FArea.horizontalScrollBar()->setValue(static_cast<int>(std::lround(wanted.x())));
  FArea.verticalScrollBar()->setValue(static_cast<int>(std::lround(wanted.y())));
  emit zoomChanged(FView.Zoom());
}

bool TPictureZoom::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
  auto* wheel = static_cast<QWheelEvent*>(event);
  if (!(wheel->modifiers() & Qt::ControlModifier)) return false;  // plain wheel: scroll
  FWheelDelta += wheel->angleDelta().y();
  QPoint anchor = wheel->position().toPoint();
  if (watched == &FView) anchor = FView.mapTo(FArea.viewport(), anchor);
  for (; FWheelDelta >= kWheelStep; FWheelDelta -= kWheelStep)
    ZoomAt(NextStep(FView.Zoom(), +1), anchor);
  for (; FWheelDelta <= -kWheelStep; FWheelDelta += kWheelStep)
    ZoomAt(NextStep(FView.Zoom(), -1), anchor);
  return true;
}
