// One photo's measurement: the vertex check every user shares, what a new
// picture keeps and drops, and regions closed as clicks close them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "measurement/Marking.h"
#include "platform/NumberText.h"
#include "session/MeasurementSession.h"
#include "session/RegionResults.h"
#include "session/TableDiameters.h"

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
    Session.TakeDetection(5);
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
    Session.TakeDetection(5);
    Session.SetDiameter(1, 7.3);
  }
  TBitmap Picture;
  TMeasurementSession Session;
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

  EXPECT_EQ(AreaLabel(Session.ComputeArea(Picture), "cm"), "1" + std::string(1, DecimalSeparator()) + "4172 qcm");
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
  const std::unique_ptr<TRefBalls> before = Session.TakeDetection(5);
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
    Session.ComputeArea(Picture);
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
  Session.ComputeArea(Picture);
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
  Session.ComputeArea(Picture);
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
  const TMeasurementSession::TLength length = Session.MeasureLength({0, 0}, {30, 40}, 0);
  EXPECT_EQ(length.Ball, 0);
  EXPECT_DOUBLE_EQ(length.Length, 50 * 5.0 / 42);
  EXPECT_FALSE(length.Corrected);  // one ball spans no surface
  TTextTable table;
  Session.FillBallTable(table);
  table.SetCell(1, 1, "null");
  TakeTableDiameters(table, Session);
  EXPECT_THROW(Session.MeasureLength({0, 0}, {30, 40}, 0), EConvertError);
  TMeasurementSession none;
  EXPECT_THROW(none.MeasureLength({0, 0}, {30, 40}, 0), EKorvellaError);
}

// A diameter given as a number and the same number typed into the table, in
// either decimal separator, give the same total bit for bit, and the same as
// the area command reading the text itself; what the table shows of a
// number reads back as that number.
TEST_F(SessionTest, DiametersAreKeptAsNumbers) {
  const std::vector<TPoint> polygon{{30, 40}, {390, 60}, {370, 290}, {15, 250}};
  const struct {
    double Number;
    const char* Text;
    char Separator;
  } cases[] = {{7.3, "7.3", '.'},         {7.3, "7,3", ','},     {0.1, "0.1", '.'},
               {2.54, "2,54", ','},       {1234.5678, "1234.5678", '.'}, {0.001, "0,001", ','}};
  const char separator = DecimalSeparator();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    SetDecimalSeparator(c.Separator);
    OpenTwoBallPicture();
    Session.SetDiameter(1, c.Number);
    Session.CloseRegion(polygon, Picture);
    const double byNumber = Session.ComputeArea(Picture);

    OpenTwoBallPicture();
    TTextTable table;
    Session.FillBallTable(table);
    table.SetCell(1, 2, c.Text);
    TakeTableDiameters(table, Session);
    EXPECT_EQ(Session.Diameter(1), c.Number);
    Session.CloseRegion(polygon, Picture);
    EXPECT_EQ(Session.ComputeArea(Picture), byNumber);

    TRefBalls balls(Session.Objects());
    TTriangles triangles;
    triangles.AddFan(polygon);
    triangles.AssignBalls(&balls);
    AreaCommand(&balls, triangles, table, Picture, "mm");
    EXPECT_EQ(triangles.TotalArea(), byNumber);

    Session.FillBallTable(table);
    EXPECT_EQ(StrToFloat(table.Cell(1, 2)), c.Number);
  }
  SetDecimalSeparator(separator);
}

// A diameter that is no number or no valid diameter is refused where the
// area command reads the diameters, with the error it always gave there;
// the areas stay as they were until a valid one is given.
TEST_F(SessionTest, RefusedDiametersStopTheAreaCommand) {
  const struct {
    const char* Text;     // typed into row 2; empty Text with Number: set as a number
    double Number;
    bool NotANumber;      // EConvertError rather than the table's own message
    std::string Message;
  } cases[] = {
      {"abc", 0, true, "'abc' ist kein gültiger Gleitkommawert"},
      {"", 0, true, "'' ist kein gültiger Gleitkommawert"},
      {"0", 0, false, DiameterMessage(2, "0")},
      {"-3", 0, false, DiameterMessage(2, "-3")},
      {nullptr, -2.5, false, DiameterMessage(2, FloatToStr(-2.5))},
      {nullptr, INFINITY, false, DiameterMessage(2, FloatToStr(INFINITY))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    OpenTwoBallPicture();
    Session.CloseRegion({{30, 40}, {390, 60}, {370, 290}}, Picture);
    const double before = Session.ComputeArea(Picture);
    if (c.Text) {
      TTextTable table;
      Session.FillBallTable(table);
      table.SetCell(1, 2, c.Text);
      TakeTableDiameters(table, Session);
    } else {
      Session.SetDiameter(1, c.Number);
    }
    try {
      Session.ComputeArea(Picture);
      ADD_FAILURE() << "not refused";
    } catch (const EKorvellaError& e) {
      EXPECT_EQ(dynamic_cast<const EConvertError*>(&e) != nullptr, c.NotANumber);
      EXPECT_EQ(e.what(), c.Message);
    }
    EXPECT_THROW(Session.MeasureLength({0, 0}, {3, 4}, 0), EKorvellaError);
    EXPECT_EQ(Session.Total(), before);
    Session.SetDiameter(1, 7.3);
    EXPECT_EQ(Session.ComputeArea(Picture), before);
  }
}

namespace {

// A session whose EXIF reads and model fits are counted; the model itself
// is an empty one.
class CountingSession : public ::testing::Test {
 public:  // the steps' tables reach in
  CountingSession()
      : Session(TSessionSources{[this](const std::string&, int32_t, int32_t) {
                                  ++ExifReads;
                                  return std::optional<TFocalLength>();
                                },
                                [this](const tLabelObjcts&, const TRefBalls&, const TCamera&, const TBitmap*) {
                                  ++Fits;
                                  return TPerspective();
                                }}) {
    Picture.SetSize(400, 300);
  }
  void Open(const std::string& path) { Session.OpenPicture(path, 800, 600, Picture); }
  // Three accepted balls and a rejected object between them.
  void Detect() {
    Session.Objects().assign(5, tLabelObs());
    const int at[4][3] = {{40, 40, 12}, {0, 0, 0}, {360, 50, 10}, {200, 260, 14}};
    for (int b = 0; b < 4; ++b) {
      tLabelObs& object = Session.Objects()[b + 1];
      object.X = at[b][0];
      object.Y = at[b][1];
      object.RMin = object.RMax = at[b][2];
      object.IsBall = at[b][2] > 0;
    }
    Session.TakeDetection(5);
  }
  TMeasurementSession Session;
  TBitmap Picture;
  int ExifReads = 0, Fits = 0;
};

}  // namespace

// The model is fitted once and refitted exactly when what it is fitted to
// changes: the picture, the balls, a diameter or the focal length.
TEST_F(CountingSession, ModelIsRefittedExactlyWhenItsInputsChange) {
  Open("/photos/tray.jpg");
  Detect();
  const std::vector<TPoint> square{{100, 100}, {200, 100}, {200, 200}, {100, 200}};
  const struct {
    const char* What;
    std::function<void(CountingSession&)> Change;
    double Setting35, CommandLine35;
    bool Refits;
  } steps[] = {
      {"first asked", [](CountingSession&) {}, 30, 0, true},
      {"asked again", [](CountingSession&) {}, 30, 0, false},
      {"region closed", [&](CountingSession& t) { t.Session.CloseRegion(square, t.Picture); }, 30, 0, false},
      {"area computed", [](CountingSession& t) { t.Session.ComputeArea(t.Picture); }, 30, 0, false},
      {"regions' figures", [](CountingSession& t) { t.Session.Regions(); }, 30, 0, false},
      {"line measured", [](CountingSession& t) { t.Session.MeasureLength({0, 0}, {50, 50}, 30); }, 30, 0, false},
      {"same diameter", [](CountingSession& t) { t.Session.SetDiameter(0, 5); }, 30, 0, false},
      {"rejected object's diameter", [](CountingSession& t) { t.Session.SetDiameter(1, 9); }, 30, 0, false},
      {"diameter refused", [](CountingSession& t) { t.Session.RefuseDiameter(2, std::make_exception_ptr(EConvertError("x"))); }, 30, 0, false},
      {"refusal taken back", [](CountingSession& t) { t.Session.SetDiameter(2, 5); }, 30, 0, false},
      {"region renamed and deleted",
       [](CountingSession& t) {
         t.Session.SetRegionName(0, "Blatt");
         t.Session.DeleteRegion(0);
       },
       30, 0, false},
      {"line scale set", [](CountingSession& t) { t.Session.SetLineScale(MakeLineScale({0, 0}, {10, 0}, 5)); }, 30, 0, false},
      {"line scale cleared", [](CountingSession& t) { t.Session.ClearLineScale(); }, 30, 0, false},
      {"diameter changed", [](CountingSession& t) { t.Session.SetDiameter(0, 6); }, 30, 0, true},
      {"every diameter", [](CountingSession& t) { t.Session.SetEveryDiameter(7); }, 30, 0, true},
      {"setting's focal length", [](CountingSession&) {}, 35, 0, true},
      {"command line's focal length", [](CountingSession&) {}, 35, 24, true},
      {"both again", [](CountingSession&) {}, 35, 24, false},
      {"detection taken again", [](CountingSession& t) { t.Detect(); }, 35, 24, true},
      {"picture opened", [](CountingSession& t) { t.Open("/photos/next.jpg"); }, 35, 24, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.What);
    const int before = Fits;
    step.Change(*this);
    Session.Perspective(step.Setting35, step.CommandLine35);
    EXPECT_EQ(Fits - before, step.Refits ? 1 : 0);
  }
}

// The picture's EXIF data is read once per opened picture, only when the
// command line leaves the focal length to it.
TEST_F(CountingSession, ExifIsReadOncePerPicture) {
  const struct {
    const char* What;
    std::function<void(CountingSession&)> Change;
    double Setting35, CommandLine35;
    int Reads;  // in all, after the step
  } steps[] = {
      {"first asked", [](CountingSession& t) { t.Open("/photos/a.jpg"); }, 30, 0, 1},
      {"other setting", [](CountingSession&) {}, 35, 0, 1},
      {"new balls and diameters",
       [](CountingSession& t) {
         t.Detect();
         t.Session.SetDiameter(0, 8);
       },
       35, 0, 1},
      {"line measured", [](CountingSession& t) { t.Session.MeasureLength({0, 0}, {5, 5}, 30); }, 30, 0, 1},
      {"new picture, command line", [](CountingSession& t) { t.Open("/photos/b.jpg"); }, 30, 24, 1},
      {"then without it", [](CountingSession&) {}, 30, 0, 2},
      {"same file opened again", [](CountingSession& t) { t.Open("/photos/b.jpg"); }, 30, 0, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.What);
    step.Change(*this);
    Session.Perspective(step.Setting35, step.CommandLine35);
    EXPECT_EQ(ExifReads, step.Reads);
  }
}
