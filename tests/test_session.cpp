// One photo's measurement: the vertex check every user shares, what a new
// picture keeps and drops, and regions closed as clicks close them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "measurement/Marking.h"
#include "platform/NumberText.h"
#include "session/MeasurementSession.h"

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
  TBitmap Picture;
  TMeasurementSession Session;
};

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
