// One photo's measurement: the vertex check every user shares, what a new
// picture keeps and drops, and regions closed as clicks close them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "measurement/Marking.h"
#include "platform/NumberText.h"
#include "session/MeasurementSession.h"
#include "session/RegionResults.h"

namespace {

const std::vector<TPoint> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Picture.SetSize(40, 30);
    Session.OpenPicture("/photos/tray.bmp", 80, 60, Picture);
  }
  // A run that found one ball at (5, 5), 42 pixels across.
  void DetectOneBall() {
    Session.Objects().assign(2, tLabelObs());
    tLabelObs& ball = Session.Objects()[1];
    ball.X = ball.Y = 5;
    ball.RMin = 20;
    ball.RMax = 22;
    ball.IsBall = true;
    Session.TakeDetection();
  }
  // A 400 x 300 picture with two balls of different scale at opposite
  // corners, diameters that give no round scale.
  void OpenTwoBallPicture() {
    Picture.SetSize(400, 300);
    Session.OpenPicture("/photos/two.bmp", 800, 600, Picture);
    Session.Objects().assign(3, tLabelObs());
    const int at[2][3] = {{20, 20, 21}, {380, 280, 18}};  // X, Y, radius
    for (int b = 0; b < 2; ++b) {
      tLabelObs& ball = Session.Objects()[b + 1];
      ball.X = at[b][0];
      ball.Y = at[b][1];
      ball.RMin = ball.RMax = at[b][2];
      ball.IsBall = true;
    }
    Session.TakeDetection();
    Session.FillBallTable(Table, 5);
    Table.SetCell(1, 2, FloatToStr(7.3));
  }
  TBitmap Picture;
  TMeasurementSession Session;
  TTextTable Table;
};

// The area of a polygon closed on its own, as the area command counts it.
double OwnArea(const std::vector<TPoint>& polygon, const TRefBalls& balls) {
  TTriangles fan;
  fan.AddFan(polygon);
  fan.AssignBalls(&balls);
  for (int t = 0; t < fan.Count(); ++t) fan[t].ComputeArea(balls[fan[t].BallIndex].Scale);
  return fan.TotalArea();
}

}  // namespace

TEST_F(SessionTest, VerticesMustLieOnTheHalvedPicture) {
  const struct {
    std::vector<std::vector<TPoint>> Polygons;
    int Polygon, Vertex;  // the first vertex off the picture; -1: none
    const char* Message;
  } cases[] = {
      {{{{0, 0}, {39, 0}, {39, 29}, {0, 29}}}, -1, -1, ""},
      {{{{0, 0}, {40, 0}, {39, 29}}}, 0, 1, "der Eckpunkt 40,0 liegt nicht auf dem Bild (40 x 30 Pixel)"},
      {{{{0, 0}, {5, 5}, {5, 30}}}, 0, 2, "der Eckpunkt 5,30 liegt nicht auf dem Bild (40 x 30 Pixel)"},
      {{kSquare, {{1, 1}, {-1, 5}, {-2, -2}}}, 1, 1, "der Eckpunkt -1,5 liegt nicht auf dem Bild (40 x 30 Pixel)"},
      {{{{INT32_MAX, INT32_MIN}}}, 0, 0,
       "der Eckpunkt 2147483647,-2147483648 liegt nicht auf dem Bild (40 x 30 Pixel)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    try {
      Session.CheckOnPicture(c.Polygons);
      EXPECT_EQ(c.Polygon, -1);
    } catch (const EVertexOffPicture& off) {
      EXPECT_EQ(static_cast<int>(off.Polygon), c.Polygon);
      EXPECT_EQ(static_cast<int>(off.Vertex), c.Vertex);
      EXPECT_EQ(off.Width, 40);
      EXPECT_EQ(off.Height, 30);
      EXPECT_STREQ(off.what(), c.Message);
    }
  }
  // Before any picture no vertex lies on one.
  EXPECT_THROW(TMeasurementSession().CheckOnPicture({kSquare}), EVertexOffPicture);
}

// A region closed by the session is the fan the same clicks build, and the
// area is named in the unit it is given.
TEST_F(SessionTest, RegionsAreClosedAsClicksCloseThem) {
  DetectOneBall();
  ASSERT_TRUE(Session.HasAcceptedBall());
  TBitmap clicked;
  clicked.SetSize(40, 30);
  TTriangles expected;
  TPolygonMarking marking;
  marking.ToggleAreaMarking();
  for (const TPoint& p : kSquare) marking.Image1MouseDown(TMouseButton::mbLeft, p.X, p.Y, clicked, expected, Session.Balls());
  marking.Image1MouseDown(TMouseButton::mbRight, 0, 0, clicked, expected, Session.Balls());

  Session.CloseRegion(kSquare, Picture);
  ASSERT_EQ(Session.Triangles().Count(), expected.Count());
  for (int t = 0; t < expected.Count(); ++t) {
    EXPECT_EQ(Session.Triangles()[t].CX, expected[t].CX);
    EXPECT_EQ(Session.Triangles()[t].CY, expected[t].CY);
    EXPECT_EQ(Session.Triangles()[t].BallIndex, 0);
  }
  EXPECT_TRUE(Picture.Image() == clicked.Image());

  TTextTable table;
  Session.FillBallTable(table, 5);
  EXPECT_EQ(Session.ComputeArea(table, "cm", Picture), "1" + std::string(1, DecimalSeparator()) + "4172 qcm");
  EXPECT_DOUBLE_EQ(Session.Total(), 625.0 / 441);
}

// A new picture starts a new measurement: its regions, objects and balls go,
// so that nothing of the earlier picture scales it; the picture's file is
// what the perspective model reads the focal length from.
TEST_F(SessionTest, NewPictureDropsTheRegionsAndTheBalls) {
  DetectOneBall();
  Session.CloseRegion(kSquare, Picture);
  TBitmap next;
  next.SetSize(20, 10);
  Session.OpenPicture("/photos/next.jpg", 40, 20, next);
  EXPECT_EQ(Session.Triangles().Count(), 0);
  EXPECT_FALSE(Session.Balls());
  EXPECT_TRUE(Session.Objects().empty());
  EXPECT_FALSE(Session.HasAcceptedBall());
  EXPECT_EQ(Session.PicturePath(), "/photos/next.jpg");
  EXPECT_EQ(Session.OrigWidth(), 40);
  EXPECT_EQ(Session.UnmarkedPicture().Width(), 20);
  EXPECT_EQ(Session.Perspective(30).Focal.Source, TFocalSource::Settings);
  EXPECT_EQ(Session.Perspective(0, 24).Focal.Source, TFocalSource::CommandLine);
}

// Regions closed before the picture's first run get their balls from it, and
// every later run assigns them anew; the list it replaces is handed back.
TEST_F(SessionTest, DetectionAssignsTheRegionsClosedBeforeIt) {
  Session.CloseRegion(kSquare, Picture);
  ASSERT_EQ(Session.Triangles()[0].BallIndex, -1);
  DetectOneBall();
  for (int t = 0; t < Session.Triangles().Count(); ++t) EXPECT_EQ(Session.Triangles()[t].BallIndex, 0);
  // A second run that finds a rejected object first and the ball second.
  Session.Objects().insert(Session.Objects().begin() + 1, tLabelObs());
  const std::unique_ptr<TRefBalls> before = Session.TakeDetection();
  ASSERT_TRUE(before);
  EXPECT_EQ(before->Count(), 1);
  for (int t = 0; t < Session.Triangles().Count(); ++t) EXPECT_EQ(Session.Triangles()[t].BallIndex, 1);
}

// Each closed polygon is a region with its own area; the regions' areas,
// added in their order, give the total bit for bit, whatever their sizes.
TEST_F(SessionTest, RegionAreasAddUpToTheTotalExactly) {
  const std::vector<TPoint> big{{10, 40}, {390, 40}, {390, 290}, {10, 290}};
  const std::vector<TPoint> tiny{{200, 10}, {203, 10}, {203, 13}};
  const std::vector<TPoint> notch{{20, 110}, {100, 110}, {100, 170}, {90, 170}, {90, 120}, {20, 120}};
  const std::vector<TPoint> far{{300, 200}, {370, 210}, {350, 260}};
  const std::vector<std::vector<std::vector<TPoint>>> cases = {
      {big}, {big, tiny}, {tiny, big}, {tiny, big, notch, far, tiny}, {notch, far, far, big}};
  for (const auto& polygons : cases) {
    SCOPED_TRACE(polygons.size());
    OpenTwoBallPicture();
    for (const auto& polygon : polygons) Session.CloseRegion(polygon, Picture);
    Session.ComputeArea(Table, "mm", Picture);
    const std::vector<TRegionResult> regions = Session.Regions();
    ASSERT_EQ(regions.size(), polygons.size());
    double sum = 0;
    for (size_t k = 0; k < regions.size(); ++k) {
      sum += regions[k].Area;
      EXPECT_EQ(regions[k].Number, static_cast<int>(k) + 1);
      EXPECT_EQ(regions[k].Polygon, polygons[k]);
      const double own = OwnArea(polygons[k], *Session.Balls());
      EXPECT_NEAR(regions[k].Area, own, 1e-12 * Session.Total());
    }
    EXPECT_EQ(sum, Session.Total());
  }
}

// The shares of a running sum whose groups differ by many orders of
// magnitude: the plain differences would miss the sum in the last place
// often; the shares hit it except on a rounding tie, and then miss by one
// unit in the last place.
TEST(RegionShares, RunningSharesAddUpWhateverTheMagnitudes) {
  std::mt19937 random(23);
  std::uniform_real_distribution<double> exponent(-8, 8);
  int exact = 0;
  for (int round = 0; round < 200; ++round) {
    TTriangles triangles;
    const int regions = 2 + round % 7;
    for (int k = 0; k < regions; ++k) triangles.AddFan({{0, 0}, {k + 1, 0}, {0, k + 1}});
    for (int t = 0; t < triangles.Count(); ++t) triangles[t].Area = std::pow(10.0, exponent(random));
    const auto ranges = FanRanges(triangles);
    ASSERT_EQ(ranges.size(), static_cast<size_t>(regions));
    const auto shares = RunningShares(triangles, ranges, [](const TTriangle& t) { return std::optional(t.Area); });
    ASSERT_TRUE(shares);
    double sum = 0;
    for (const double share : *shares) sum += share;
    const double total = triangles.TotalArea();
    EXPECT_LE(std::abs(sum - total), std::nextafter(total, INFINITY) - total) << round;
    exact += sum == total;
  }
  EXPECT_GE(exact, 190);
}

// A region's perimeter: each edge scaled by the square root of its
// triangle's ball's scale.
TEST_F(SessionTest, RegionPerimeterInRealUnits) {
  DetectOneBall();
  Session.CloseRegion(kSquare, Picture);
  TTextTable table;
  Session.FillBallTable(table, 5);
  Session.ComputeArea(table, "mm", Picture);
  const std::vector<TRegionResult> regions = Session.Regions();
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_DOUBLE_EQ(regions[0].Perimeter, 40 * 5.0 / 42);
  EXPECT_FALSE(regions[0].Corrected);
  EXPECT_EQ(regions[0].ShownName(), "Fläche 1");
}

// Names belong to their regions: taking a region out moves the later ones
// up with their names, and their fans are what they were.
TEST_F(SessionTest, DeletingARegionKeepsTheOthersAndTheirNames) {
  OpenTwoBallPicture();
  const std::vector<std::vector<TPoint>> polygons = {
      {{10, 40}, {100, 40}, {100, 90}}, {{200, 10}, {240, 10}, {240, 50}}, {{300, 200}, {370, 210}, {350, 260}}};
  for (const auto& polygon : polygons) Session.CloseRegion(polygon, Picture);
  Session.SetRegionName(0, "Blatt");
  Session.SetRegionName(2, "Stiel");
  Session.DeleteRegion(1);
  Session.DeleteRegion(7);  // no such region: nothing changes
  ASSERT_EQ(Session.RegionCount(), 2u);
  Session.ComputeArea(Table, "mm", Picture);
  const std::vector<TRegionResult> regions = Session.Regions();
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_EQ(regions[0].ShownName(), "Blatt");
  EXPECT_EQ(regions[1].ShownName(), "Stiel");
  EXPECT_EQ(regions[1].Polygon, polygons[2]);
  EXPECT_NEAR(regions[1].Area, OwnArea(polygons[2], *Session.Balls()), 1e-12 * Session.Total());
  EXPECT_EQ(regions[0].Area + regions[1].Area, Session.Total());
  // A new picture: no region, no name
  Session.OpenPicture("/photos/next.bmp", 800, 600, Picture);
  EXPECT_TRUE(Session.RegionNames().empty());
}

// A line's real length: its pixel length at the scale of the ball nearest
// its middle; without an accepted ball or with a bad diameter it is refused.
TEST_F(SessionTest, LengthOfALineInRealUnits) {
  DetectOneBall();
  TTextTable table;
  Session.FillBallTable(table, 5);
  const TMeasurementSession::TLength length = Session.MeasureLength({0, 0}, {30, 40}, table, 0);
  EXPECT_EQ(length.Ball, 0);
  EXPECT_DOUBLE_EQ(length.Length, 50 * 5.0 / 42);
  EXPECT_FALSE(length.Corrected);  // one ball spans no surface
  table.SetCell(1, 1, "null");
  EXPECT_THROW(Session.MeasureLength({0, 0}, {30, 40}, table, 0), std::exception);
  TMeasurementSession none;
  EXPECT_THROW(none.MeasureLength({0, 0}, {30, 40}, table, 0), EKorvellaError);
}
