#include "ui/PictureView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TPictureView::TPictureView(QWidget* parent, bool autoSize) : QWidget(parent), FAutoSize(autoSize) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  setMouseTracking(true);
  FollowPictureSize();
}

QSize TPictureView::ScaledSize() const {
  return QSize(static_cast<int>(std::ceil(FPicture.Width() * FZoom)),
               static_cast<int>(std::ceil(FPicture.Height() * FZoom)));
}

QSize TPictureView::sizeHint() const { return FAutoSize ? ScaledSize() : size(); }

void TPictureView::FollowPictureSize() {
  if (!FAutoSize) return;
  const QSize scaled = ScaledSize();
  if (size() != scaled) {
    setFixedSize(scaled);
    updateGeometry();
  }
}

void TPictureView::Repaint() {
  FollowPictureSize();
  repaint();
}

void TPictureView::SetZoom(double zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == FZoom) return;
  FZoom = zoom;
  FollowPictureSize();
  update();
}

QPointF TPictureView::WidgetToPicture(QPointF widgetPosition) const {
  return widgetPosition / FZoom;
}

QPointF TPictureView::PictureToWidget(QPointF picturePosition) const {
  return picturePosition * FZoom;
}

QPoint TPictureView::PixelAt(QPointF widgetPosition) const {
  const QPointF p = WidgetToPicture(widgetPosition);
  // The scaled size is rounded up, so the last widget column may lie past the
  // last pixel.
  return QPoint(
      std::clamp(static_cast<int>(std::floor(p.x())), 0, std::max(FPicture.Width() - 1, 0)),
      std::clamp(static_cast<int>(std::floor(p.y())), 0, std::max(FPicture.Height() - 1, 0)));
}

void TPictureView::paintEvent(QPaintEvent* event) {
  if (FPicture.Image().isNull()) return;
  QPainter painter(this);
  DrawPicture(painter, event->rect());
  if (Overlay) Overlay(painter);
}

// Only the pixels under the exposed area: a halved photo is still millions of
// pixels. Enlarged pixels stay sharp squares; a reduced picture is smoothed
// so that thin marks do not drop out.
void TPictureView::DrawPicture(QPainter& painter, const QRect& exposed) const {
  const QImage& image = FPicture.Image();
  const QRect source = QRectF(WidgetToPicture(exposed.topLeft()),
                              WidgetToPicture(exposed.bottomRight() + QPoint(1, 1)))
                           .toAlignedRect()
                           .intersected(image.rect());
  if (source.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, FZoom < 1.0);
  painter.scale(FZoom, FZoom);
  painter.drawImage(source.topLeft(), image, source);
  painter.restore();
}

void TPictureView::mousePressEvent(QMouseEvent* event) {
  const QPoint pixel = PixelAt(event->position());
  emit mouseDown(event->button(), pixel.x(), pixel.y());
}

void TPictureView::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  if (FPicture.Empty()) return;
  const QPoint pixel = PixelAt(event->position());
  if (pixel == FLastPixel) return;
  FLastPixel = pixel;
  emit pointerMoved(pixel.x(), pixel.y());
}

void TPictureView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  FLastPixel = QPoint(-1, -1);
  emit pointerLeft();
}
