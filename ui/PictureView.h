#pragma once
// A picture control: shows its bitmap unscaled with the top-left corner at the
// control's origin and sizes itself to the bitmap, so a mouse position on it
// is a picture pixel. The control keeps one bitmap for its whole life; a new
// picture is assigned into it, which keeps the canvas settings.
#include <QWidget>
#include <functional>

#include "platform/Raster.h"

class QPainter;

class TPictureView : public QWidget {
  Q_OBJECT

 public:
  // autoSize: the control follows the bitmap's size; otherwise its size is fixed.
  explicit TPictureView(QWidget* parent = nullptr, bool autoSize = true);

  TBitmap& Picture() { return FPicture; }
  const TBitmap& Picture() const { return FPicture; }

  // Takes the bitmap's current size and paints it at once.
  void Repaint();

  QSize sizeHint() const override;

  // Painted over the picture after it, in widget coordinates; marks drawn
  // here never touch the picture's pixels.
  std::function<void(QPainter&)> Overlay;

 signals:
  // A mouse button went down at picture pixel (x, y).
  void mouseDown(Qt::MouseButton button, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void FollowPictureSize();

  TBitmap FPicture;
  bool FAutoSize;
};
