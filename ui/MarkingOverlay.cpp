#include "ui/MarkingOverlay.h"

#include <QPainter>
#include <QPolygonF>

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
  view.Overlay = [this](QPainter& painter) { Paint(painter); };
  connect(&view, &TPictureView::pointerMoved, this, [this](int x, int y) {
    FollowCursor(TPoint{x, y});
  });
  connect(&view, &TPictureView::pointerLeft, this, [this] { FollowCursor(std::nullopt); });
}

void TMarkingOverlay::Paint(QPainter& painter) const {
  if (!Shown()) return;
  const auto count = static_cast<size_t>(FMarking.PolyCount);
  QPolygonF outline;
  for (size_t i = 0; i < count && i < FMarking.PolyPoints.size(); ++i)
    outline << At(FMarking.PolyPoints[i]);
  painter.save();
  // Picture coordinates at the view's zoom.
  painter.scale(FView.Zoom(), FView.Zoom());
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (FCursor) {
    // The edge the next click adds, and dashed, the edge that closes the polygon.
    outline << At(*FCursor);
    if (outline.size() > 2) StrokeLine(painter, {At(*FCursor), outline.first()}, Qt::DashLine);
  }
  StrokeLine(painter, outline, Qt::SolidLine);
  painter.restore();
}

void TMarkingOverlay::FollowCursor(std::optional<TPoint> cursor) {
  const bool wasShown = Shown() && FCursor;
  FCursor = cursor;
  if (wasShown || Shown()) FView.update();
}
