// Polygon marking: vertices from left clicks, the fan of a right click, and
// the marks both draw into the picture.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "measurement/Marking.h"

namespace {

TRefBalls OneBallAt(int32_t x, int32_t y) {
  TRefBalls balls;
  auto ball = std::make_unique<TRefBall>();
  ball->IsBall = true;
  ball->X = x;
  ball->Y = y;
  balls.Add(std::move(ball));
  return balls;
}

// A white picture and the window's state around the marking.
class Marking : public ::testing::Test {
 protected:
  void SetUp() override {
    Picture.SetSize(40, 40);
    Picture.Canvas().BrushColor = clWhite;
    Picture.Canvas().PenColor = clWhite;
    Picture.Canvas().Rectangle(0, 0, 40, 40);
    Picture.Canvas().PenColor = clBlack;
  }
  bool Click(TMouseButton button, int32_t x = 0, int32_t y = 0) {
    return M.Image1MouseDown(button, x, y, Picture, Triangles, Balls);
  }
  void ClickAll(const std::vector<TPoint>& vertices) {
    for (const TPoint& p : vertices) Click(TMouseButton::mbLeft, p.X, p.Y);
  }
  TColor At(int x, int y) const { return Picture.Canvas().GetPixel(x, y); }

  TPolygonMarking M;
  TBitmap Picture;
  TTriangles Triangles;
  const TRefBalls* Balls = nullptr;
};

}  // namespace

TEST(FanCentre, IsTheTruncatedVertexMean) {
  const struct {
    std::vector<TPoint> Vertices;
    TPoint Centre;
  } cases[] = {
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {5, 5}},
      {{{0, 0}, {1, 0}, {1, 1}}, {0, 0}},  // 2 div 3 and 1 div 3
      {{{7, 9}}, {7, 9}},
      {{{-1, -3}, {0, 0}}, {0, -1}},       // toward zero, not down
      {{{2147483647, 2147483647}, {2147483647, 2147483645}}, {2147483647, 2147483646}},
  };
  for (const auto& c : cases) EXPECT_EQ(FanCentre(c.Vertices), c.Centre);
}

TEST_F(Marking, LeftClicksAddVerticesOnlyWhileMarking) {
  EXPECT_FALSE(Click(TMouseButton::mbLeft, 5, 5));
  EXPECT_TRUE(M.PolyPoints.empty()) << "marking is off at start";
  EXPECT_EQ(At(5, 5), clWhite);
  M.ToggleAreaMarking();
  EXPECT_TRUE(M.FMarking);
  ClickAll({{5, 5}, {20, 5}, {20, 20}});
  EXPECT_EQ(M.PolyCount, 3);
  EXPECT_EQ(M.PolyPoints, (std::vector<TPoint>{{5, 5}, {20, 5}, {20, 20}}));
  // The middle button does nothing at all.
  EXPECT_FALSE(Click(TMouseButton::mbMiddle, 30, 30));
  EXPECT_EQ(M.PolyCount, 3);
  EXPECT_EQ(Triangles.Count(), 0);
  EXPECT_EQ(At(30, 30), clWhite);
}

TEST_F(Marking, LeftClickDrawsAFourPixelFrame) {
  M.ToggleAreaMarking();
  Click(TMouseButton::mbLeft, 10, 20);
  for (int x = 7; x <= 12; ++x)
    for (int y = 17; y <= 22; ++y) {
      const bool frame = (x == 9 || x == 10) && (y == 19 || y == 20);
      EXPECT_EQ(At(x, y), frame ? clBlue : clWhite) << x << "," << y;
    }
  EXPECT_EQ(Picture.Canvas().PenColor, clLime);
  EXPECT_EQ(Picture.Canvas().BrushColor, clBlue);
}

TEST_F(Marking, ToggleRestartsTheCountAndTheNextClickDropsOldVertices) {
  M.ToggleAreaMarking();
  ClickAll({{1, 1}, {2, 2}, {3, 1}});
  EXPECT_TRUE(Click(TMouseButton::mbRight));
  M.ToggleAreaMarking();
  M.ToggleAreaMarking();
  EXPECT_TRUE(M.FMarking);
  EXPECT_EQ(M.PolyCount, 0);
  EXPECT_EQ(M.PolyPoints.size(), 3u) << "kept until the next left click";
  ClickAll({{30, 30}, {35, 30}});
  EXPECT_EQ(M.PolyPoints, (std::vector<TPoint>{{30, 30}, {35, 30}}));
  EXPECT_EQ(Triangles.Count(), 3) << "toggling removes no triangle";
}

TEST_F(Marking, RightClickBuildsTheFanWhetherMarkingOrNot) {
  M.ToggleAreaMarking();
  ClickAll({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  M.ToggleAreaMarking();
  EXPECT_FALSE(M.FMarking);
  EXPECT_TRUE(Click(TMouseButton::mbRight, 39, 39));  // the click position does not matter
  ASSERT_EQ(Triangles.Count(), 4);
  const TPoint m{5, 5};
  const TPoint centroids[] = {{5, 1}, {8, 5}, {5, 8}, {1, 5}};
  const std::vector<TPoint>& v = M.PolyPoints;
  for (int i = 0; i < 4; ++i) {
    const TTriangle& t = Triangles[i];
    EXPECT_EQ(t.P1, m);
    EXPECT_EQ(t.P2, v[static_cast<size_t>(i)]);
    EXPECT_EQ(t.P3, v[static_cast<size_t>((i + 1) % 4)]);
    EXPECT_EQ((TPoint{t.CX, t.CY}), centroids[i]);
    EXPECT_EQ(t.BallIndex, -1) << "no ball list yet";
  }
  // The vertices stay: a second right click builds the same fan in place of the first.
  EXPECT_EQ(M.PolyCount, 0);
  EXPECT_TRUE(Click(TMouseButton::mbRight));
  ASSERT_EQ(Triangles.Count(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Triangles[i].P2, v[static_cast<size_t>(i)]);
}

// A right click replaces the fan its polygon got at an earlier right click;
// a polygon started after a toggle leaves the earlier fans alone. Script:
// L a left click on the next vertex, R a right click, T a marking toggle.
TEST_F(Marking, RightClickReplacesTheFanOfTheSamePolygonOnly) {
  const std::vector<TPoint> clicks{{0, 0},   {10, 0},  {10, 10}, {0, 10}, {20, 20},
                                   {30, 20}, {30, 30}, {25, 35}, {20, 30}};
  const struct {
    const char* Script;
    std::vector<size_t> FanSizes;  // the polygons in the list, in order
  } cases[] = {
      {"TLLLLR", {4}},
      {"TLLLLRR", {4}},
      {"TLLLLRLR", {5}},                 // extended after closing
      {"TLLLLRTR", {4}},                 // toggled off: still the same polygon
      {"TLLLLRTTR", {4}},
      {"TLLLLRTTLLLR", {4, 3}},          // a new polygon after the toggle
      {"TLLLLRTTLLLRR", {4, 3}},
      {"TLLLLRTTLLLRLR", {4, 4}},
      {"TLLLLTTLLLR", {3}},              // never closed: no fan
      {"TLLLLRTTLLLRTTLLR", {4, 3, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Script);
    M = TPolygonMarking();
    Triangles.Clear();
    size_t next = 0;
    for (const char* step = c.Script; *step; ++step) {
      if (*step == 'T') M.ToggleAreaMarking();
      if (*step == 'R') Click(TMouseButton::mbRight);
      if (*step == 'L') {
        Click(TMouseButton::mbLeft, clicks[next].X, clicks[next].Y);
        ++next;
      }
    }
    std::vector<size_t> sizes;
    for (const std::vector<TPoint>& polygon : Triangles.FanPolygons()) sizes.push_back(polygon.size());
    EXPECT_EQ(sizes, c.FanSizes);
  }
}

// A new measurement forgets the polygon but not the marking mode; its next
// right click has nothing to close.
TEST_F(Marking, ForgettingThePolygonKeepsTheMarkingMode) {
  M.ToggleAreaMarking();
  ClickAll({{0, 0}, {10, 0}, {10, 10}});
  Click(TMouseButton::mbRight);
  Triangles.Clear();
  M.ForgetPolygon();
  EXPECT_TRUE(M.FMarking);
  EXPECT_TRUE(M.PolyPoints.empty());
  EXPECT_EQ(M.PolyCount, 0);
  EXPECT_FALSE(Click(TMouseButton::mbRight));
  ClickAll({{20, 20}, {30, 20}, {30, 30}});
  Click(TMouseButton::mbRight);
  EXPECT_EQ(Triangles.Count(), 3);
}

// Vertices anywhere in the 32-bit range: the frame and the centre cross draw
// only the pixels that lie on the picture and never overflow.
TEST_F(Marking, MarksNearTheIntegerLimitsDrawOnlyPixelsOnThePicture) {
  const int32_t max = INT32_MAX, min = INT32_MIN;
  const struct {
    TPoint Vertex;
    std::vector<TPoint> Blue;  // the frame pixels on the 40 x 40 picture
  } cases[] = {
      {{0, 0}, {{0, 0}}},
      {{40, 40}, {{39, 39}}},
      {{40, 1}, {{39, 0}, {39, 1}}},
      {{41, 5}, {}},
      {{max, max}, {}},
      {{min, min}, {}},
      {{max, 0}, {}},
      {{0, min}, {}},
  };
  M.ToggleAreaMarking();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Vertex.X) + "," + std::to_string(c.Vertex.Y));
    SetUp();
    Click(TMouseButton::mbLeft, c.Vertex.X, c.Vertex.Y);
    int blue = 0;
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 40; ++y) blue += At(x, y) == clBlue;
    EXPECT_EQ(blue, static_cast<int>(c.Blue.size()));
    for (const TPoint& p : c.Blue) EXPECT_EQ(At(p.X, p.Y), clBlue) << p.X << "," << p.Y;
  }
  // Fans whose centre sits on a limit: the cross's outer pixels lie beyond it.
  for (const TPoint corner : {TPoint{max, max}, TPoint{min, min}, TPoint{max, min}}) {
    M = TPolygonMarking();
    M.ToggleAreaMarking();
    Click(TMouseButton::mbLeft, corner.X, corner.Y);
    EXPECT_TRUE(Click(TMouseButton::mbRight));
    EXPECT_EQ(Triangles[Triangles.Count() - 1].P1, corner);
  }
}

// Closing assigns every triangle in the list against the current ball list
// (those assigned before against the same balls keep theirs); the result equals re-assigning the whole list after each single
// triangle, as a right click is defined, for fans of earlier polygons too.
TEST_F(Marking, OneAssignmentPerCloseEqualsOnePerTriangle) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int32_t> coordinate(-50, 250);
  auto randomBalls = [&] {
    auto balls = std::make_unique<TRefBalls>();
    for (int i = 0; i < 6; ++i) {
      auto ball = std::make_unique<TRefBall>();
      ball->IsBall = random() % 3 != 0;
      ball->X = coordinate(random) / 10 * 10;  // on a grid: ties in distance happen
      ball->Y = coordinate(random) / 10 * 10;
      balls->Add(std::move(ball));
    }
    return balls;
  };
  for (int round = 0; round < 40; ++round) {
    M = TPolygonMarking();
    M.ToggleAreaMarking();
    Triangles.Clear();
    TTriangles plain;
    std::vector<std::unique_ptr<TRefBalls>> lists;
    for (int polygon = 0; polygon < 6; ++polygon) {
      // A new list, the same one again (only the new fan needs balls), or
      // the same list with one ball moved or its verdict changed.
      const int change = polygon == 0 ? 0 : static_cast<int>(random() % 3);
      if (change == 0) lists.push_back(randomBalls());
      if (change == 2) {
        TRefBall& ball = lists.back()->Items(static_cast<int>(random() % 6));
        if (random() % 2) ball.IsBall = !ball.IsBall;
        else ball.X += 10;
      }
      Balls = lists.back().get();
      std::vector<TPoint> vertices(3 + random() % 12);
      for (TPoint& v : vertices) v = {coordinate(random), coordinate(random)};
      M.ToggleAreaMarking();  // a new polygon after each one closed
      M.ToggleAreaMarking();
      ClickAll(vertices);
      Click(TMouseButton::mbRight);
      // The plain way: append one triangle, re-assign the whole list, repeat.
      const TPoint m = FanCentre(vertices);
      for (size_t i = 0; i < vertices.size(); ++i) {
        plain.Add(std::make_unique<TTriangle>(m, vertices[i], vertices[(i + 1) % vertices.size()]));
        plain.AssignBalls(Balls);
      }
    }
    ASSERT_EQ(Triangles.Count(), plain.Count());
    for (int t = 0; t < plain.Count(); ++t) {
      EXPECT_EQ(Triangles[t].BallIndex, plain[t].BallIndex) << "round " << round << " triangle " << t;
      EXPECT_EQ(Triangles[t].CX, plain[t].CX);
      EXPECT_EQ(Triangles[t].CY, plain[t].CY);
    }
  }
}

TEST_F(Marking, SmallPolygonsGiveDegenerateFans) {
  M.ToggleAreaMarking();
  ClickAll({{7, 9}});
  Click(TMouseButton::mbRight);
  ASSERT_EQ(Triangles.Count(), 1);
  EXPECT_EQ(Triangles[0].P1, (TPoint{7, 9}));
  EXPECT_EQ(Triangles[0].P2, (TPoint{7, 9}));
  EXPECT_EQ(Triangles[0].P3, (TPoint{7, 9}));
  M.ToggleAreaMarking();
  M.ToggleAreaMarking();
  ClickAll({{0, 0}, {1, 0}, {1, 1}});
  Click(TMouseButton::mbRight);
  ASSERT_EQ(Triangles.Count(), 4);
  EXPECT_EQ(Triangles[1].P1, (TPoint{0, 0}));
}

TEST_F(Marking, RightClickWithoutVerticesChangesNothing) {
  const QImage before = Picture.Image().copy();
  Picture.Canvas().PenColor = clYellow;
  for (bool marking : {false, true}) {
    if (marking) M.ToggleAreaMarking();
    EXPECT_FALSE(Click(TMouseButton::mbRight, 10, 10));
    EXPECT_EQ(Triangles.Count(), 0);
    EXPECT_TRUE(M.PolyPoints.empty());
    EXPECT_EQ(Picture.Image(), before);
    EXPECT_EQ(Picture.Canvas().PenColor, clYellow);
  }
}

TEST_F(Marking, RightClickDrawsPolygonCrossSpokesAndCentroids) {
  M.ToggleAreaMarking();
  ClickAll({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  Click(TMouseButton::mbRight);
  // The cross around the centre (20, 20) and the four centroids are red; the
  // centre pixel itself is where every spoke starts, so it ends up teal.
  EXPECT_EQ(At(20, 20), clTeal);
  for (TPoint p : {TPoint{19, 20}, TPoint{21, 20}, TPoint{20, 19}, TPoint{20, 21},
                   TPoint{20, 13}, TPoint{26, 20}, TPoint{20, 26}, TPoint{13, 20}})
    EXPECT_EQ(At(p.X, p.Y), clRed) << p.X << "," << p.Y;
  // Spokes in teal along the diagonals, outline lime, interior blue.
  for (TPoint p : {TPoint{15, 15}, TPoint{25, 15}, TPoint{25, 25}, TPoint{15, 25}})
    EXPECT_EQ(At(p.X, p.Y), clTeal) << p.X << "," << p.Y;
  EXPECT_EQ(At(20, 10), clLime);
  EXPECT_EQ(At(10, 20), clLime);
  EXPECT_EQ(At(23, 12), clBlue);
  EXPECT_EQ(At(5, 5), clWhite);
  EXPECT_EQ(Picture.Canvas().PenColor, clTeal);
  EXPECT_EQ(Picture.Canvas().BrushColor, clBlue);
}

TEST_F(Marking, EveryFanReassignsAllTrianglesAgainstTheCurrentList) {
  const TRefBalls left = OneBallAt(0, 0);
  TRefBalls two = OneBallAt(100, 100);
  two.LoadFromObjects({tLabelObs(), tLabelObs()});  // a rejected entry at index 1
  auto ball = std::make_unique<TRefBall>();
  ball->IsBall = true;
  ball->X = 5;
  ball->Y = 5;
  two.Add(std::move(ball));  // index 2
  M.ToggleAreaMarking();
  ClickAll({{0, 0}, {10, 0}, {10, 10}});
  Balls = &left;
  Click(TMouseButton::mbRight);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Triangles[i].BallIndex, 0);
  // A second polygon after a toggle: the first one's fan is re-assigned too.
  M.ToggleAreaMarking();
  M.ToggleAreaMarking();
  ClickAll({{20, 20}, {30, 20}, {30, 30}});
  Balls = &two;
  Click(TMouseButton::mbRight);
  ASSERT_EQ(Triangles.Count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Triangles[i].BallIndex, 2) << i;
  Balls = nullptr;
  Click(TMouseButton::mbRight);
  ASSERT_EQ(Triangles.Count(), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Triangles[i].BallIndex, -1) << i;
}

// Taking vertices back on a picture whose every pixel differs, so a pixel put
// back wrongly shows.
class TakingBack : public Marking {
 protected:
  void SetUp() override {
    Marking::SetUp();
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        Picture.Canvas().SetPixel(
            x, y, TColor{static_cast<uint8_t>(6 * x), static_cast<uint8_t>(6 * y), 77});
    Original = Picture.Image().copy();
    M.ToggleAreaMarking();
  }
  QImage Original;
};

TEST_F(TakingBack, LastVertexFirstEachPuttingBackWhatItsMarkCovered) {
  // The second mark overlaps the first in two pixels; the third is apart.
  const std::vector<TPoint> vertices = {{10, 10}, {11, 10}, {30, 30}};
  std::vector<QImage> before;
  for (const TPoint& p : vertices) {
    before.push_back(Picture.Image().copy());
    Click(TMouseButton::mbLeft, p.X, p.Y);
  }
  EXPECT_EQ(M.VerticesToTakeBack(), 3);
  for (int k = 2; k >= 0; --k) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(M.RemoveLastVertex(Picture));
    EXPECT_EQ(Picture.Image(), before[static_cast<size_t>(k)]);
    EXPECT_EQ(M.PolyCount, k);
    EXPECT_EQ(M.PolyPoints, std::vector<TPoint>(vertices.begin(), vertices.begin() + k));
  }
  EXPECT_FALSE(M.RemoveLastVertex(Picture));
  EXPECT_EQ(Picture.Image(), Original);

  // Vertices on the picture's edge or beyond it have marks partly or wholly
  // outside; taking them back touches nothing else.
  for (const TPoint p :
       {TPoint{0, 0}, TPoint{40, 40}, TPoint{-5, 50}, TPoint{INT32_MIN, INT32_MAX}})
    Click(TMouseButton::mbLeft, p.X, p.Y);
  EXPECT_EQ(M.DropPolygon(Picture), 4);
  EXPECT_EQ(Picture.Image(), Original);
}

TEST_F(TakingBack, PixelsDrawnOverSinceKeepTheirNewColour) {
  Click(TMouseButton::mbLeft, 20, 20);
  Picture.Canvas().SetPixel(19, 19, clLime);  // say, a ball's border painted later
  ASSERT_TRUE(M.RemoveLastVertex(Picture));
  EXPECT_EQ(At(19, 19), clLime);
  for (const TPoint p : {TPoint{20, 19}, TPoint{19, 20}, TPoint{20, 20}})
    EXPECT_EQ(QColor(Picture.Image().pixel(p.X, p.Y)), QColor(Original.pixel(p.X, p.Y)));
}

TEST_F(TakingBack, EscDropsTheVerticesSinceMarkingBeganOrThePolygonWasClosed) {
  ClickAll({{5, 5}, {15, 5}, {15, 15}});
  EXPECT_EQ(M.DropPolygon(Picture), 3);
  EXPECT_TRUE(M.PolyPoints.empty());
  EXPECT_EQ(M.PolyCount, 0);
  EXPECT_EQ(Picture.Image(), Original);

  // A closed polygon's marks lie under its fan: they stay, and so do its
  // vertices; a vertex added after closing can be taken back.
  ClickAll({{5, 5}, {15, 5}, {15, 15}});
  Click(TMouseButton::mbRight);
  const QImage closed = Picture.Image().copy();
  EXPECT_EQ(M.VerticesToTakeBack(), 0);
  EXPECT_FALSE(M.RemoveLastVertex(Picture));
  Click(TMouseButton::mbLeft, 30, 30);
  EXPECT_EQ(M.DropPolygon(Picture), 1);
  EXPECT_EQ(M.PolyPoints.size(), 3u);
  EXPECT_EQ(Picture.Image(), closed);

  // Switching marking off and on restarts the polygon: nothing to take back.
  Click(TMouseButton::mbLeft, 30, 30);
  M.ToggleAreaMarking();
  M.ToggleAreaMarking();
  EXPECT_EQ(M.DropPolygon(Picture), 0);
  EXPECT_EQ(Triangles.Count(), 3);
}
