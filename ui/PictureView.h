#pragma once
// A picture control: shows its bitmap with the top-left corner at the
// control's origin, scaled by its zoom (1 = unscaled, the default), and sizes
// itself to the scaled bitmap. Mouse positions are reported as picture pixels
// whatever the zoom. The control keeps one bitmap for its whole life; a new
// picture is assigned into it, which keeps the canvas settings.
#include <QWidget>
#include <functional>

#include "platform/Raster.h"

class TPictureView : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMinZoom = 0.125, kMaxZoom = 16.0;

  // autoSize: the control follows the bitmap's size; otherwise its size is fixed.
  explicit TPictureView(QWidget* parent = nullptr, bool autoSize = true);

  TBitmap& Picture() { return FPicture; }
  const TBitmap& Picture() const { return FPicture; }

  // Takes the bitmap's current size and paints it at once.
  void Repaint();

  double Zoom() const { return FZoom; }
  // Clamped to kMinZoom..kMaxZoom; the control takes the scaled size.
  void SetZoom(double zoom);

  // Widget and picture coordinates at the current zoom. Picture pixel (x, y)
  // covers the picture positions x <= px < x + 1, y <= py < y + 1.
  QPointF WidgetToPicture(QPointF widgetPosition) const;
  QPointF PictureToWidget(QPointF picturePosition) const;
  // The picture pixel under a widget position, kept within the picture.
  QPoint PixelAt(QPointF widgetPosition) const;

  // Painted over the picture after it, in widget coordinates; marks drawn
  // here never touch the picture's pixels.
  std::function<void(QPainter&)> Overlay;

  QSize sizeHint() const override;

 signals:
  // A mouse button went down at picture pixel (x, y).
  void mouseDown(Qt::MouseButton button, int x, int y);
  // The mouse moved onto picture pixel (x, y), or left the picture.
  void pointerMoved(int x, int y);
  void pointerLeft();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void FollowPictureSize();
  QSize ScaledSize() const;
  void DrawPicture(QPainter& painter, const QRect& exposed) const;

  TBitmap FPicture;
  bool FAutoSize;
  double FZoom = 1.0;
  QPoint FLastPixel{-1, -1};
};
