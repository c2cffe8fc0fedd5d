#include "ui/MarkingOverlay.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

#include "ui/PictureView.h"

namespace {

// Through the pixel's centre, where the fan's outline will run.
QPointF At(TPoint p) { return QPointF(p.X + 0.5, p.Y + 0.5); }

// A light line on a dark halo shows on bright and on dark pictures alike;
// cosmetic pens keep their screen width at every scale.
void StrokeLine(QPainter& painter, const QPolygonF& line, Qt::PenStyle style) {
  QPen halo(QColor(0, 0, 0, 150), 3);
  halo.setCosmetic(true);
  painter.setPen(halo);
  painter.drawPolyline(line);
  QPen pen(QColor(255, 255, 0), 1, style);
  pen.setCosmetic(true);
  painter.setPen(pen);
  painter.drawPolyline(line);
}

}  // namespace

TMarkingOverlay::TMarkingOverlay(TPictureView& view, const TPolygonMarking& marking)
    : QObject(&view), FView(view), FMarking(marking) {
  view.setMouseTracking(true);
  view.installEventFilter(this);
  view.Overlay = [this](QPainter& painter) { Paint(painter); };
}

void TMarkingOverlay::Paint(QPainter& painter) const {
  if (!Shown()) return;
  const auto count = static_cast<size_t>(FMarking.PolyCount);
  QPolygonF outline;
  for (size_t i = 0; i < count && i < FMarking.PolyPoints.size(); ++i)
    outline << At(FMarking.PolyPoints[i]);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (FCursor) {
    // The edge the next click adds, and dashed, the edge that closes the polygon.
    outline << At(*FCursor);
    if (outline.size() > 2) StrokeLine(painter, {At(*FCursor), outline.first()}, Qt::DashLine);
  }
  StrokeLine(painter, outline, Qt::SolidLine);
  painter.restore();
}

bool TMarkingOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &FView) return false;
  const bool wasShown = Shown() && FCursor;
  if (event->type() == QEvent::MouseMove) {
    const QPointF position = static_cast<QMouseEvent*>(event)->position();
    FCursor = TPoint{static_cast<int32_t>(std::floor(position.x())),
                     static_cast<int32_t>(std::floor(position.y()))};
  } else if (event->type() == QEvent::Leave) {
    FCursor.reset();
  } else {
    return false;
  }
  if (wasShown || Shown()) FView.update();
  return false;
}
