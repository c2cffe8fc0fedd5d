#include "ui/PictureView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

TPictureView::TPictureView(QWidget* parent, bool autoSize) : QWidget(parent), FAutoSize(autoSize) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
  FollowPictureSize();
}

QSize TPictureView::sizeHint() const {
  return FAutoSize ? QSize(FPicture.Width(), FPicture.Height()) : size();
}

void TPictureView::FollowPictureSize() {
  if (!FAutoSize) return;
  const QSize pictureSize(FPicture.Width(), FPicture.Height());
  if (size() != pictureSize) {
    setFixedSize(pictureSize);
    updateGeometry();
  }
}

void TPictureView::Repaint() {
  FollowPictureSize();
  repaint();
}

void TPictureView::paintEvent(QPaintEvent* event) {
  const QImage& image = FPicture.Image();
  if (image.isNull()) return;
  QPainter painter(this);
  // Only the exposed part: a halved photo is still millions of pixels.
  const QRect area = event->rect().intersected(image.rect());
  if (!area.isEmpty()) painter.drawImage(area.topLeft(), image, area);
  if (Overlay) Overlay(painter);
}

void TPictureView::mousePressEvent(QMouseEvent* event) {
  // Pixel (x, y) covers positions x <= px < x + 1.
  emit mouseDown(event->button(), static_cast<int>(std::floor(event->position().x())),
                 static_cast<int>(std::floor(event->position().y())));
}
