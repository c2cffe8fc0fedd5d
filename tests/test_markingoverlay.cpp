// Marking in the window: the live outline follows the cursor over the
// picture without touching its pixels; Backspace, Ctrl+Z and Esc take
// vertices back and put back the pixels under their marks.
#include <QApplication>
#include <QMouseEvent>

#include "UiFixture.h"
#include "ui/MarkingOverlay.h"

namespace {

TSyntheticScene Scene() {
  TSyntheticScene scene;
  scene.Width = 240;
  scene.Height = 160;
  scene.Seed = 5;
  scene.Balls = {{60, 80, 20}};
  return scene;
}

bool Yellow(QRgb c) { return qRed(c) > 220 && qGreen(c) > 220 && qBlue(c) < 60; }

}  // namespace

class TMarkingUiTest : public TUiTest {
 protected:
  void StartMarking() {
    Start();
    Open(WriteScene("scene.bmp", Scene()));
    Opened = Main->Image1->Picture().Image().copy();
    Click(Tools->sbAreaSelect);
    QApplication::setActiveWindow(Main.get());
    Main->activateWindow();
  }
  // What the picture control shows: its pixels with the overlay on top.
  QImage Shown() const {
    return Main->Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  }
  QImage Pixels() const {
    return Main->Image1->Picture().Image().convertToFormat(QImage::Format_RGB32);
  }
  void MoveCursor(int x, int y) {
    QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Main->Image1->mapToGlobal(QPointF(x, y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Main->Image1, &move);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(Main.get(), static_cast<Qt::Key>(key), modifiers);
  }

  QImage Opened;
};

TEST_F(TMarkingUiTest, LiveOutlineFollowsTheCursorAndStaysOutOfThePixels) {
  StartMarking();
  ClickPicture(Qt::LeftButton, 20, 30);
  ClickPicture(Qt::LeftButton, 100, 30);
  const QImage marked = Main->Image1->Picture().Image().copy();
  MoveCursor(100, 70);
  ASSERT_EQ(Main->MarkingOverlay->Cursor(), (TPoint{100, 70}));

  // The edge so far (row 30), the edge to the cursor (column 100) and,
  // dashed, the closing edge; none of it in the picture's pixels.
  const QImage shown = Shown();
  EXPECT_TRUE(Yellow(shown.pixel(60, 30)));
  EXPECT_TRUE(Yellow(shown.pixel(100, 50)));
  EXPECT_FALSE(Yellow(Pixels().pixel(60, 30)));
  EXPECT_EQ(Main->Image1->Picture().Image(), marked);

  // The cursor leaves the picture: the edges set stay, the edge to it goes.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Main->Image1, &leave);
  EXPECT_FALSE(Main->MarkingOverlay->Cursor());
  EXPECT_TRUE(Yellow(Shown().pixel(60, 30)));
  EXPECT_FALSE(Yellow(Shown().pixel(100, 50)));

  // Closed, or with marking switched off, no polygon is being marked and
  // nothing is drawn over the picture.
  MoveCursor(100, 70);
  ClickPicture(Qt::LeftButton, 100, 70);  // a third vertex: a polygon that can be closed
  ClickPicture(Qt::RightButton, 100, 70);
  MoveCursor(100, 71);
  EXPECT_EQ(Shown(), Pixels());
  ClickPicture(Qt::LeftButton, 100, 70);  // extends the closed polygon: shown again
  EXPECT_TRUE(Yellow(Shown().pixel(60, 30)));
  Click(Tools->sbAreaSelect);
  MoveCursor(100, 70);
  EXPECT_EQ(Shown(), Pixels());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TMarkingUiTest, KeysTakeVerticesBackAndPutBackTheirPixels) {
  StartMarking();
  EXPECT_FALSE(Main->mnRemoveVertex->isEnabled());
  const std::vector<TPoint> vertices = {{20, 20}, {21, 21}, {90, 40}, {50, 90}};
  std::vector<QImage> before;
  for (const TPoint& p : vertices) {
    before.push_back(Main->Image1->Picture().Image().copy());
    ClickPicture(Qt::LeftButton, p.X, p.Y);
  }
  ASSERT_TRUE(Main->mnRemoveVertex->isEnabled());

  struct Step {
    const char* key;
    int code;
    Qt::KeyboardModifiers modifiers;
    size_t left;  // vertices left
  };
  for (const Step& s : {Step{"Backspace", Qt::Key_Backspace, {}, 3},
                        Step{"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, 2}}) {
    SCOPED_TRACE(s.key);
    Key(s.code, s.modifiers);
    EXPECT_EQ(Main->FPolygonMarking.PolyPoints,
              std::vector<TPoint>(vertices.begin(), vertices.begin() + static_cast<long>(s.left)));
    EXPECT_EQ(Main->Image1->Picture().Image(), before[s.left]);
  }

  // Esc drops the rest of the polygon and all its marks; the outline goes too.
  Key(Qt::Key_Escape);
  EXPECT_TRUE(Main->FPolygonMarking.PolyPoints.empty());
  EXPECT_EQ(Main->Image1->Picture().Image(), Opened);
  MoveCursor(70, 70);
  EXPECT_EQ(Shown(), Pixels());
  EXPECT_FALSE(Main->mnRemoveVertex->isEnabled());
  EXPECT_FALSE(Main->mnDropPolygon->isEnabled());

  // The polygon goes on from where it was.
  for (const TPoint& p : std::vector<TPoint>{{30, 30}, {80, 30}, {30, 80}}) ClickPicture(Qt::LeftButton, p.X, p.Y);
  ClickPicture(Qt::RightButton, 0, 0);
  EXPECT_EQ(Main->Session().Triangles().Count(), 3);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(TMarkingUiTest, ANewPictureForgetsTheMarksOfTheOldOne) {
  StartMarking();
  ClickPicture(Qt::LeftButton, 20, 20);
  Open(WriteScene("other.bmp", Scene()));
  const QImage opened = Main->Image1->Picture().Image().copy();
  Key(Qt::Key_Backspace);
  EXPECT_EQ(Main->Image1->Picture().Image(), opened);
  EXPECT_FALSE(Main->mnRemoveVertex->isEnabled());
}

TEST_F(TMarkingUiTest, OutlineFollowsTheZoom) {
  StartMarking();
  ClickPicture(Qt::LeftButton, 20, 30);
  Main->Image1->SetZoom(3);
  // Widget (300, 90) is picture pixel (100, 30) at 300 %.
  MoveCursor(300, 90);
  ASSERT_EQ(Main->MarkingOverlay->Cursor(), (TPoint{100, 30}));
  // The edge through the pixel centres of row 30 runs along widget row 91,
  // not row 30 where it lies unzoomed.
  const QImage shown = Shown();
  EXPECT_TRUE(Yellow(shown.pixel(180, 91)));
  EXPECT_FALSE(Yellow(shown.pixel(180, 30)));
  EXPECT_FALSE(Yellow(Pixels().pixel(60, 30)));
}
