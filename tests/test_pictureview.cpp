// The picture view of the "Image" page and its zoom: clicks land on the
// picture pixel under the mouse at every zoom and scroll position, enlarged
// pixels stay sharp squares, and the zoom commands, keys and Ctrl+wheel
// keep the picture point they zoom about in place.
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <random>

#include "UiFixture.h"
#include "ui/PictureZoom.h"
#include "ui/StatusLine.h"

namespace {

// A 200 x 150 picture of random colours: any shift or blur of a pixel shows.
void RandomPicture(TBitmap& picture) {
  std::mt19937 random(5);
  QImage image(200, 150, QImage::Format_BGR888);
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* row = image.scanLine(y);
    for (int i = 0; i < 3 * image.width(); ++i) row[i] = static_cast<uint8_t>(random());
  }
  picture.Assign(image);
}

TSyntheticScene Scene(int width, int height, std::vector<TSyntheticBall> balls) {
  TSyntheticScene scene;
  scene.Width = width;
  scene.Height = height;
  scene.Balls = std::move(balls);
  scene.Seed = 3;
  return scene;
}

}  // namespace

class TZoomTest : public TUiTest {
 protected:
  void StartWithPicture() {
    Start();
    Open(WriteScene("scene.bmp", Scene(800, 600, {{200, 200, 30}})));
    ASSERT_TRUE(Errors.empty());
  }

  QWidget* Viewport() const { return Main->ScrollBox1->viewport(); }
  QPoint Scroll() const {
    return {Main->ScrollBox1->horizontalScrollBar()->value(),
            Main->ScrollBox1->verticalScrollBar()->value()};
  }

  // A left click where the user sees viewport position v; marking records
  // the picture pixel it landed on.
  TPoint ClickViewport(QPoint v) {
    QWidget* target = Viewport()->childAt(v);
    EXPECT_EQ(target, Main->Image1) << v.x() << "," << v.y();
    QTest::mouseClick(Main->Image1, Qt::LeftButton, {}, Main->Image1->mapFrom(Viewport(), v));
    return Main->FPolygonMarking.PolyPoints.back();
  }

  // The wheel turned at viewport position v, received by the widget there
  // (the picture, or the viewport around it).
  void Wheel(QWidget* receiver, QPoint v, int delta, Qt::KeyboardModifiers modifiers) {
    const QPoint local = receiver->mapFrom(Viewport(), v);
    QWheelEvent event(local, receiver->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(receiver, &event);
  }
};

TEST_F(TZoomTest, HundredPercentIsTheDefault) {
  StartWithPicture();
  EXPECT_EQ(Main->Image1->Zoom(), 1.0);
  EXPECT_EQ(Main->Image1->size(), QSize(400, 300));
  EXPECT_EQ(Main->StatusLine->Zoom->text(), "100 %");
}

TEST_F(TZoomTest, ClicksLandOnThePixelUnderTheMouseAtEveryZoomAndScroll) {
  StartWithPicture();
  Main->ToggleAreaMarking();
  struct Case {
    double zoom;
    QPoint scroll;  // asked for; the scroll range may allow less
  };
  const Case cases[] = {
      {3.0, {0, 0}}, {3.0, {517, 233}}, {3.0, {100000, 100000}}, {0.5, {0, 0}}, {1.0, {37, 11}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    Main->Zoom1->ZoomAt(c.zoom, QPoint(0, 0));
    Main->ScrollBox1->horizontalScrollBar()->setValue(c.scroll.x());
    Main->ScrollBox1->verticalScrollBar()->setValue(c.scroll.y());
    SCOPED_TRACE(QString("scroll %1,%2").arg(Scroll().x()).arg(Scroll().y()).toStdString());
    if (c.zoom == 3.0 && c.scroll.x() > 0) {
      EXPECT_GT(Scroll().x(), 0);
      EXPECT_GT(Scroll().y(), 0);
    }
    // The picture's pixel under viewport position v: what is scrolled past
    // plus v, in picture pixels.
    // (QTest takes a click at (0, 0) for one at the centre.)
    for (const QPoint v : {QPoint(0, 1), QPoint(1, 2), QPoint(2, 2), QPoint(3, 5), QPoint(100, 60),
                           QPoint(149, 149), QPoint(197, 98)}) {
      const QPoint content = Scroll() + v;
      const TPoint expected{static_cast<int>(content.x() / c.zoom),
                            static_cast<int>(content.y() / c.zoom)};
      const TPoint got = ClickViewport(v);
      EXPECT_EQ(got.X, expected.X) << "at " << v.x() << "," << v.y();
      EXPECT_EQ(got.Y, expected.Y) << "at " << v.x() << "," << v.y();
      // The vertex mark lands in the picture's pixels there too.
      EXPECT_EQ(Main->Image1->Picture().Canvas().GetPixel(expected.X, expected.Y), clBlue);
    }
  }
}

TEST_F(TZoomTest, EnlargedPixelsStaySharpSquares) {
  Start();
  RandomPicture(Main->Image1->Picture());
  Main->Image1->SetZoom(3.0);
  Main->Image1->Repaint();
  ASSERT_EQ(Main->Image1->size(), QSize(600, 450));
  const QImage shown = Main->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage& picture = Main->Image1->Picture().Image();
  int wrong = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      wrong += shown.pixel(x, y) != picture.pixel(x / 3, y / 3);
  EXPECT_EQ(wrong, 0);
  // Halved, every shown pixel is the mean of a 2 x 2 block, as close as
  // rounding allows: smoothed, not sampled.
  Main->Image1->SetZoom(0.5);
  Main->Image1->Repaint();
  const QImage half = Main->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(half.size(), QSize(100, 75));
  int far = 0;
  for (int y = 0; y < 75; ++y)
    for (int x = 0; x < 100; ++x) {
      int mean = 0;
      for (int k = 0; k < 4; ++k) mean += qRed(picture.pixel(2 * x + k % 2, 2 * y + k / 2));
      far += std::abs(qRed(half.pixel(x, y)) - mean / 4) > 2;
    }
  EXPECT_EQ(far, 0);
}

TEST_F(TZoomTest, OverlayIsPaintedOverThePictureNeverIntoIt) {
  Start();
  RandomPicture(Main->Image1->Picture());
  const QImage before = Main->Image1->Picture().Image().copy();
  Main->Image1->SetZoom(3.0);
  // A mark on picture pixel (10, 20), drawn where the view shows that pixel.
  Main->Image1->Overlay = [view = Main->Image1](QPainter& painter) {
    painter.fillRect(QRectF(view->PictureToWidget(QPointF(10, 20)), QSizeF(3, 3)), Qt::magenta);
  };
  Main->Image1->Repaint();
  const QImage shown = Main->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown.pixel(30, 60), qRgb(255, 0, 255));
  EXPECT_EQ(shown.pixel(32, 62), qRgb(255, 0, 255));
  EXPECT_EQ(shown.pixel(33, 63), before.pixel(11, 21));
  EXPECT_EQ(Main->Image1->Picture().Image(), before);
  Main->Image1->Overlay = nullptr;
}

TEST_F(TZoomTest, CommandsStepTheZoomAboutTheCentre) {
  StartWithPicture();
  const QPoint centre = Viewport()->rect().center();
  auto pixelAtCentre = [&] {
    return Main->Image1->PixelAt(Main->Image1->mapFrom(Viewport(), centre));
  };
  auto overflows = [&] {
    return Main->Image1->width() > Viewport()->width() &&
           Main->Image1->height() > Viewport()->height();
  };
  struct Step {
    QAction* action;
    double zoom;
    const char* text;
  };
  const Step steps[] = {{Main->mnZoomIn, 1.5, "150 %"}, {Main->mnZoomIn, 2, "200 %"},
                        {Main->mnZoomIn, 3, "300 %"},   {Main->mnZoomOut, 2, "200 %"},
                        {Main->mnZoom100, 1, "100 %"},  {Main->mnZoomOut, 2.0 / 3, "67 %"},
                        {Main->mnZoomOut, 0.5, "50 %"}};
  bool checked = false;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text);
    const QPoint pixel = pixelAtCentre();
    const bool overflowed = overflows();
    s.action->trigger();
    EXPECT_DOUBLE_EQ(Main->Image1->Zoom(), s.zoom);
    EXPECT_EQ(Main->StatusLine->Zoom->text(), s.text);
    // While the picture is larger than the area, the pixel at the area's
    // centre stays there.
    if (overflowed && overflows()) {
      checked = true;
      EXPECT_LE(std::abs(pixelAtCentre().x() - pixel.x()), 1);
      EXPECT_LE(std::abs(pixelAtCentre().y() - pixel.y()), 1);
    }
  }
  EXPECT_TRUE(checked);
  // The zoom ends at its last step either way.
  for (int i = 0; i < 20; ++i) Main->mnZoomOut->trigger();
  EXPECT_EQ(Main->Image1->Zoom(), TPictureView::kMinZoom);
  for (int i = 0; i < 20; ++i) Main->mnZoomIn->trigger();
  EXPECT_EQ(Main->Image1->Zoom(), TPictureView::kMaxZoom);
}

TEST_F(TZoomTest, KeysOfTheMenu) {
  StartWithPicture();
  Main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
  struct Key {
    QKeyCombination key;
    double zoom;
  };
  const Key keys[] = {{Qt::CTRL | Qt::Key_Plus, 1.5},
                      {Qt::CTRL | Qt::Key_Equal, 2},
                      {Qt::CTRL | Qt::Key_Minus, 1.5},
                      {Qt::CTRL | Qt::Key_Plus, 2},
                      {Qt::CTRL | Qt::Key_0, 1}};
  for (const Key& k : keys) {
    QTest::keyClick(Main->Image1, k.key.key(), k.key.keyboardModifiers());
    EXPECT_DOUBLE_EQ(Main->Image1->Zoom(), k.zoom);
  }
}

TEST_F(TZoomTest, ControlWheelZoomsAboutTheMouse) {
  StartWithPicture();
  Main->ToggleAreaMarking();
  // Larger than the area at every zoom here, so the point can stay put.
  Main->Zoom1->ZoomAt(2.0, QPoint(0, 0));
  Main->ScrollBox1->horizontalScrollBar()->setValue(200);
  Main->ScrollBox1->verticalScrollBar()->setValue(150);
  const QPoint mouse(150, 90);
  const TPoint before = ClickViewport(mouse);
  Wheel(Main->Image1, mouse, 120, Qt::ControlModifier);
  Wheel(Main->Image1, mouse, 120, Qt::ControlModifier);
  EXPECT_EQ(Main->Image1->Zoom(), 4.0);
  EXPECT_EQ(Main->StatusLine->Zoom->text(), "400 %");
  EXPECT_EQ(ClickViewport(mouse), before);
  // A touchpad's small steps add up to one notch.
  for (int i = 0; i < 4; ++i) Wheel(Main->Image1, mouse, -30, Qt::ControlModifier);
  EXPECT_EQ(Main->Image1->Zoom(), 3.0);
  EXPECT_EQ(ClickViewport(mouse), before);
  // Without Ctrl the wheel scrolls and leaves the zoom.
  const QPoint scroll = Scroll();
  Wheel(Viewport(), mouse, -120, Qt::NoModifier);
  EXPECT_EQ(Main->Image1->Zoom(), 3.0);
  EXPECT_GT(Scroll().y(), scroll.y());
  // Beside a small picture, Ctrl+wheel zooms as well.
  Main->mnZoom100->trigger();
  Main->mnZoomOut->trigger();
  const QPoint beside(Main->Image1->width() + 20, 10);
  ASSERT_EQ(Viewport()->childAt(beside), nullptr);
  Wheel(Viewport(), beside, 120, Qt::ControlModifier);
  EXPECT_EQ(Main->Image1->Zoom(), 1.0);
}

TEST_F(TZoomTest, FitShowsTheWholePictureAsLargeAsTheAreaAllows) {
  StartWithPicture();
  Main->mnZoomIn->trigger();
  Main->mnZoomFit->trigger();
  const QSize room = Main->ScrollBox1->maximumViewportSize();
  const QSize shown = Main->Image1->size();
  EXPECT_LE(shown.width(), room.width());
  EXPECT_LE(shown.height(), room.height());
  EXPECT_TRUE(shown.width() >= room.width() - 1 || shown.height() >= room.height() - 1)
      << shown.width() << "x" << shown.height() << " in " << room.width() << "x" << room.height();
  EXPECT_FALSE(Main->ScrollBox1->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(Main->ScrollBox1->verticalScrollBar()->isVisible());
  // From a fitted zoom, the next step is the next one up.
  const double fitted = Main->Image1->Zoom();
  Main->mnZoomIn->trigger();
  EXPECT_EQ(Main->Image1->Zoom(), TPictureZoom::NextStep(fitted, +1));
  EXPECT_GT(Main->Image1->Zoom(), fitted);
}

TEST_F(TZoomTest, ZoomWorksOnThePictureOfTheImagePageOnly) {
  Start();
  for (QAction* a : {Main->mnZoomIn, Main->mnZoomOut, Main->mnZoom100, Main->mnZoomFit})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();  // no picture yet
  Open(WriteScene("scene.bmp", Scene(100, 80, {})));
  for (QAction* a : {Main->mnZoomIn, Main->mnZoomOut, Main->mnZoom100, Main->mnZoomFit})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  Main->PageControl1->setCurrentIndex(1);
  for (QAction* a : {Main->mnZoomIn, Main->mnZoomOut, Main->mnZoom100, Main->mnZoomFit})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  Main->PageControl1->setCurrentIndex(0);
  EXPECT_TRUE(Main->mnZoomIn->isEnabled());
}

TEST_F(TZoomTest, StatusBarShowsThePixelUnderTheMouse) {
  StartWithPicture();
  Main->Zoom1->ZoomAt(3.0, QPoint(0, 0));
  Main->ScrollBox1->horizontalScrollBar()->setValue(300);
  const QPoint v(31, 7);
  QTest::mouseMove(Main->Image1, Main->Image1->mapFrom(Viewport(), v));
  EXPECT_EQ(Main->StatusLine->Pixel->text(),
            QString("Pixel %1, %2").arg((300 + 31) / 3).arg(7 / 3));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Main->Image1, &leave);
  EXPECT_EQ(Main->StatusLine->Pixel->text(), "");
}
