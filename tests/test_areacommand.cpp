// The area command: scaled fan triangles summed and shown with the unit,
// gray lines to the balls, and the errors that end it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "SettingsFixture.h"
#include "TestSupport.h"
#include "detection/DetectRefBalls.h"
#include "measurement/AreaCommand.h"
#include "measurement/BallTable.h"
#include "measurement/Marking.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "tools/synthetic/SyntheticPicture.h"
#include "settings/Settings.h"
#include "settings/Utils.h"

namespace {

tLabelObs Object(int32_t x, int32_t y, bool isBall) {
  tLabelObs o;
  o.X = x;
  o.Y = y;
  o.RMin = 20;  // pixel diameter 42
  o.RMax = 22;
  o.IsBall = isBall;
  return o;
}

const std::vector<TPoint> kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<TPoint> kLeft{{10, 10}, {30, 10}, {30, 30}, {10, 30}};
const std::vector<TPoint> kRight{{170, 10}, {190, 10}, {190, 30}, {170, 30}};

// The window's state around the command: picture, marking, triangles, ball
// list and ball table, with settings in a folder of the test's own.
class AreaCommandTest : public OwnSettingsTest {
 protected:
  void SetUp() override {
    OwnSettingsTest::SetUp();
    Picture.SetSize(200, 200);
    Picture.Canvas().PenColor = clWhite;
    Picture.Canvas().BrushColor = clWhite;
    Picture.Canvas().Rectangle(0, 0, 200, 200);
  }

  // A new detection result: the ball list replaced, the table refilled.
  void Detected(const tLabelObjcts& objects) {
    Balls = std::make_unique<TRefBalls>(objects);
    FillBallGrid(*Balls, Table, ReadSettings().BallDiameter);
  }
  // Marking on, the vertices clicked, the polygon closed, marking off.
  void Close(const std::vector<TPoint>& polygon, int times = 1) {
    Marking.ToggleAreaMarking();
    for (const TPoint& p : polygon)
      Marking.Image1MouseDown(TMouseButton::mbLeft, p.X, p.Y, Picture, Triangles, Balls.get());
    for (int i = 0; i < times; ++i)
      Marking.Image1MouseDown(TMouseButton::mbRight, 0, 0, Picture, Triangles, Balls.get());
    Marking.ToggleAreaMarking();
  }
  std::string Run() { return AreaCommand(Balls.get(), Triangles, Table, Picture, ReadSettings().Unit); }
  std::vector<double> Areas() const {
    std::vector<double> areas;
    for (int i = 0; i < Triangles.Count(); ++i) areas.push_back(Triangles[i].Area);
    return areas;
  }

  TBitmap Picture;
  TPolygonMarking Marking;
  TTriangles Triangles;
  std::unique_ptr<TRefBalls> Balls;
  TTextTable Table;
};

// What must hold after a command that ended with an error before changing anything.
struct TUntouched {
  QImage Image;
  TColor Pen;
  std::vector<double> Areas;
};

}  // namespace

TEST_F(AreaCommandTest, SquareTotalWithUnitAndSeparator) {
  const struct {
    bool Reversed;
    int Closes;
    const char* Settings;
    char Separator;
    const char* Text;
  } cases[] = {
      {false, 1, "", '.', "1.4172 qmm"},
      {true, 1, "", '.', "1.4172 qmm"},   // clicked the other way round
      {false, 2, "", '.', "1.4172 qmm"},  // closed twice: the second fan replaces the first
      {false, 1, "[General]\nUnit=cm\n", '.', "1.4172 qcm"},
      {false, 1, "[GENERAL]\nunit = \"m\"\n", '.', "1.4172 qm"},
      {false, 1, "[General]\nUnit=\n", '.', "1.4172 q"},
      {false, 1, "", ',', "1,4172 qmm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Triangles.Clear();
    SetDecimalSeparator(c.Separator);
    WriteSettings(c.Settings);
    Detected({tLabelObs(), Object(100, 100, true)});
    std::vector<TPoint> square = kSquare;
    if (c.Reversed) square.assign(kSquare.rbegin(), kSquare.rend());
    Close(square, c.Closes);
    EXPECT_EQ(Run(), c.Text);
    EXPECT_DOUBLE_EQ((*Balls)[0].Scale, 25.0 / 1764);
    for (double area : Areas()) EXPECT_EQ(area, 25 * (*Balls)[0].Scale);
    EXPECT_DOUBLE_EQ(Triangles.TotalArea(), 625.0 / 441);
  }
}

TEST_F(AreaCommandTest, SmallTotalsKeepFourDecimals) {
  const struct {
    std::vector<TPoint> Polygon;  // empty: no triangle at all
    const char* Diameter;
    const char* Text;
  } cases[] = {
      {{}, "5", "0.0000 qmm"},
      {kSquare, "0.001", "0.0000 qmm"},
      {{{0, 0}, {1, 0}, {1, 1}}, "42", "0.5000 qmm"},  // scale 1: half a pixel
      {kSquare, "10", "5.6689 qmm"},                   // 2500/441
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Triangles.Clear();
    Detected({tLabelObs(), Object(100, 100, true)});
    if (!c.Polygon.empty()) Close(c.Polygon);
    Table.SetCell(1, 1, c.Diameter);
    EXPECT_EQ(Run(), c.Text);
  }
}

TEST_F(AreaCommandTest, NoDetectionAndNoPolygonShowsZero) {
  EXPECT_EQ(Run(), "0.0000 qmm");
}

TEST_F(AreaCommandTest, AnEditedDiameterTakesEffectAtTheNextRun) {
  Detected({tLabelObs(), Object(100, 100, true)});
  Close(kSquare);
  EXPECT_EQ(Run(), "1.4172 qmm");
  Table.SetCell(1, 1, "10");
  EXPECT_EQ(Run(), "5.6689 qmm");
  EXPECT_EQ((*Balls)[0].RealDiameter, 10);
}

TEST_F(AreaCommandTest, EachTriangleIsLinkedToItsBallInGray) {
  Detected({tLabelObs(), Object(60, 1, true)});
  Close(kSquare);
  EXPECT_EQ(Picture.Canvas().GetPixel(30, 1), clWhite);
  Run();
  // The line from centroid (5, 1) to the ball (60, 1).
  EXPECT_EQ(Picture.Canvas().GetPixel(30, 1), clGray);
  EXPECT_EQ(Picture.Canvas().PenColor, clGray);
}

TEST_F(AreaCommandTest, DiameterThatIsNoNumberOnlyTurnsThePenGray) {
  Detected({tLabelObs(), Object(60, 1, true)});
  Close(kSquare);
  Run();
  Picture.Canvas().PenColor = clTeal;
  Table.SetCell(1, 1, "abc");
  const TUntouched before{Picture.Image().copy(), clTeal, Areas()};
  try {
    Run();
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'abc' ist kein gültiger Gleitkommawert");
  }
  EXPECT_EQ(Picture.Image(), before.Image);
  EXPECT_EQ(Areas(), before.Areas);
  EXPECT_EQ(Picture.Canvas().PenColor, clGray);
}

TEST_F(AreaCommandTest, TriangleWithoutAnAcceptedBallEndsTheCommandBeforeAnyChange) {
  const tLabelObjcts none{tLabelObs(), Object(20, 20, false)};
  const tLabelObjcts first{tLabelObs(), Object(20, 20, true), Object(180, 20, false)};
  const tLabelObjcts second{tLabelObs(), Object(20, 20, false), Object(180, 20, true)};
  const struct {
    const char* Name;
    const tLabelObjcts* AtFan;  // null: no detection run before the fan
    const tLabelObjcts* AtCommand;
    const char* Message;  // closing again helps only when a ball was accepted
  } cases[] = {
      {"fan before any detection, command without a list", nullptr, nullptr,
       kNoAcceptedBallMessage},
      {"fan before any detection, command with a list", nullptr, &first, kNoReferenceBallMessage},
      {"no accepted ball at fan time", &none, &first, kNoReferenceBallMessage},
      {"the fan's ball is rejected in the current list", &first, &second,
       kNoReferenceBallMessage},
      {"no accepted ball at fan time nor now", &none, &none, kNoAcceptedBallMessage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Triangles.Clear();
    Balls.reset();
    if (c.AtFan) Detected(*c.AtFan);
    Close(kLeft);
    Balls.reset();
    if (c.AtCommand) Detected(*c.AtCommand);
    Table.SetCell(1, 1, "no number");  // this error would come later
    Picture.Canvas().PenColor = clYellow;
    const TUntouched before{Picture.Image().copy(), clYellow, Areas()};
    const TRefBalls* balls = Balls.get();
    const double realBefore = balls && balls->Count() > 1 ? (*balls)[1].RealDiameter : 0;
    try {
      Run();
      ADD_FAILURE() << "no error";
    } catch (const EConvertError&) {
      ADD_FAILURE() << "the diameters were read first";
    } catch (const EListError&) {
      ADD_FAILURE() << "reported as a list index";
    } catch (const EKorvellaError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
    EXPECT_EQ(Picture.Image(), before.Image);
    EXPECT_EQ(Picture.Canvas().PenColor, clYellow);
    EXPECT_EQ(Areas(), before.Areas);
    if (balls && balls->Count() > 1) {
      EXPECT_EQ((*balls)[1].RealDiameter, realBefore) << "diameters not applied";
    }
  }
  EXPECT_STREQ(kNoReferenceBallMessage,
               "Ein Dreieck des Polygons hat keine Referenzkugel. Schließen Sie das Polygon "
               "erneut mit einem Rechtsklick, um die aktuellen Kugeln zuzuordnen.");
  EXPECT_STREQ(kNoAcceptedBallMessage,
               "Keine Referenzkugel akzeptiert. Führen Sie zuerst die Referenzkugelerkennung auf "
               "einem Bild mit Referenzkugeln aus.");
}

TEST_F(AreaCommandTest, ClosingAgainAssignsTheCurrentBalls) {
  Close(kSquare);  // before any detection
  Detected({tLabelObs(), Object(100, 100, true)});
  EXPECT_THROW(Run(), EKorvellaError);
  Marking.Image1MouseDown(TMouseButton::mbRight, 0, 0, Picture, Triangles, Balls.get());
  EXPECT_EQ(Run(), "1.4172 qmm") << "the new fan has the ball and replaces the old one";
}

// Each fan keeps its polygon's orientation: triangles outside the outline
// cancel, and a polygon that crosses or touches itself is refused before
// anything changes.
TEST_F(AreaCommandTest, FansCountTheAreaTheirPolygonsEnclose) {
  const std::vector<TPoint> ell{{10, 10}, {110, 10}, {110, 110}, {100, 110}, {100, 20}, {10, 20}};
  const std::vector<TPoint> bowTie{{10, 10}, {60, 60}, {60, 10}, {10, 60}};
  const struct {
    const char* Name;
    std::vector<std::vector<TPoint>> Polygons;
    const char* Text;  // null: the self-intersection error
  } cases[] = {
      {"L shape: 1900 px²", {ell}, "1900.0000 qmm"},
      {"L shape the other way round", {{ell.rbegin(), ell.rend()}}, "1900.0000 qmm"},
      {"L shape beside a square", {ell, kRight}, "2300.0000 qmm"},
      {"bow tie", {bowTie}, nullptr},
      {"bow tie after a sound polygon", {kRight, bowTie}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Triangles.Clear();
    Detected({tLabelObs(), Object(100, 100, true)});
    Table.SetCell(1, 1, "42");  // scale 1
    for (const std::vector<TPoint>& polygon : c.Polygons) Close(polygon);
    if (c.Text) {
      EXPECT_EQ(Run(), c.Text);
      continue;
    }
    Picture.Canvas().PenColor = clYellow;
    const TUntouched before{Picture.Image().copy(), clYellow, Areas()};
    try {
      Run();
      ADD_FAILURE() << "no error";
    } catch (const EKorvellaError& e) {
      EXPECT_STREQ(e.what(), kSelfIntersectionMessage);
    }
    EXPECT_EQ(Picture.Image(), before.Image);
    EXPECT_EQ(Picture.Canvas().PenColor, clYellow);
    EXPECT_EQ(Areas(), before.Areas);
  }
  EXPECT_STREQ(kSelfIntersectionMessage,
               "Das Polygon überschneidet sich selbst; seine Fläche ist nicht eindeutig. Markieren "
               "Sie es neu.");
}

// Diameters whose areas overflow give no number to show.
TEST_F(AreaCommandTest, TotalThatIsNoFiniteNumberIsAnError) {
  Detected({tLabelObs(), Object(100, 100, true)});
  Close(kSquare);
  EXPECT_EQ(Run(), "1.4172 qmm");
  Table.SetCell(1, 1, "1e200");
  try {
    Run();
    ADD_FAILURE() << "no error";
  } catch (const EKorvellaError& e) {
    EXPECT_STREQ(e.what(), kTotalNotFiniteMessage);
  }
}

TEST_F(AreaCommandTest, IndexBeyondTheListStopsAtThatTriangle) {
  // Left square nearest to ball 0, right square to ball 2.
  Detected({tLabelObs(), Object(20, 20, true), Object(100, 100, false), Object(180, 20, true)});
  Close(kLeft);
  Close(kRight);
  ASSERT_EQ(Triangles[0].BallIndex, 0);
  ASSERT_EQ(Triangles[4].BallIndex, 2);
  // A later run finds a single ball.
  Detected({tLabelObs(), Object(20, 20, true)});
  EXPECT_EQ(Picture.Canvas().GetPixel(20, 16), clBlue);
  try {
    Run();
    ADD_FAILURE() << "no error";
  } catch (const EListError& e) {
    EXPECT_STREQ(e.what(), "Listenindex überschreitet das Maximum (2)");
  }
  // The left square's triangles were handled before it: lines and areas.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Triangles[i].Area, 100 * (*Balls)[0].Scale) << i;
  for (int i = 4; i < 8; ++i) EXPECT_EQ(Triangles[i].Area, 0) << i;
  EXPECT_EQ(Picture.Canvas().GetPixel(20, 16), clGray);  // centroid (20, 13) to ball (20, 20)
}

TEST_F(AreaCommandTest, TheFirstFaultyTriangleDecidesTheError) {
  Detected({tLabelObs(), Object(20, 20, true)});
  const std::string beyond = "Listenindex überschreitet das Maximum (5)";
  const struct {
    std::vector<int32_t> Indices;
    std::string Message;
  } cases[] = {
      {{0, 5, -1}, beyond},
      {{0, -1, 5}, kNoReferenceBallMessage},
      {{5}, beyond},
      {{-1}, kNoReferenceBallMessage},
  };
  for (const auto& c : cases) {
    Triangles.Clear();
    for (int32_t index : c.Indices)
      Triangles.Add(std::make_unique<TTriangle>(TPoint{0, 0}, TPoint{4, 0}, TPoint{0, 4}))
          .BallIndex = index;
    std::string message;
    try {
      Run();
    } catch (const EKorvellaError& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.Message) << c.Indices.size();
  }
}

// From a synthetic picture to the area: three balls of radius 15 px that
// stand for 6 mm, so a pixel is 0.2 mm wide, and a convex leaf-shaped polygon
// of exactly 5425 px², that is 217 mm². The fan of a convex polygon covers it
// exactly, so the only error left is the measured pixel diameter: the edge
// ring's border pixels lie on whole pixels within one pixel of the true rim,
// so PixelDiameter is within 30 ± 1 px and the area within (30/31)² .. (30/29)²
// of 217 mm² (-6.3 % .. +7.0 %). The test checks both the diameters and the area.
TEST_F(AreaCommandTest, SyntheticPictureGivesTheRegionsRealArea) {
  constexpr double kRadius = 15, kRealDiameter = 6;
  TSyntheticScene scene;
  scene.Width = 320;
  scene.Height = 220;
  scene.Seed = 7;
  scene.Balls = {{60, 50, kRadius}, {260, 50, kRadius}, {160, 180, kRadius}};
  scene.Region = LeafPolygon(160, 95, 70, 30, 8);
  ASSERT_EQ(PolygonArea(scene.Region), 5425);
  RenderScene(scene, Picture);

  TBitmap accu, edge, vote;
  CTImage edgeImage, magImage;
  TDetectionTargets targets{Picture, accu, edge, vote, 500, 415, scene.Width, scene.Height,
                            edgeImage, magImage};
  tLabelObjcts objects;
  TSilentObserver silent;
  DetectRefBalls(targets, objects, silent);
  WriteSettings("[General]\nBallDiameter=6\n");
  Detected(objects);
  int accepted = 0;
  for (int i = 0; i < Balls->Count(); ++i) {
    const TRefBall& ball = (*Balls)[i];
    if (!ball.IsBall) continue;
    ++accepted;
    EXPECT_NEAR(ball.PixelDiameter, 2 * kRadius, 1.0) << "ball " << i;
    EXPECT_EQ(Table.Cell(1, i + 1), "6");
  }
  EXPECT_EQ(accepted, 3);

  Close(scene.Region);
  const std::string text = Run();
  const double trueArea = 5425 * (kRealDiameter / (2 * kRadius)) * (kRealDiameter / (2 * kRadius));
  const double total = Triangles.TotalArea();
  EXPECT_GE(total, trueArea * (30.0 / 31) * (30.0 / 31));
  EXPECT_LE(total, trueArea * (30.0 / 29) * (30.0 / 29));
  EXPECT_EQ(text, FormatFloat("#0.0000", total) + " qmm");
  // The fan covers the polygon exactly: at scale 1 it sums to 5425 px².
  double pixels = 0;
  for (int i = 0; i < Triangles.Count(); ++i) {
    TTriangle t = Triangles[i];
    t.ComputeArea(1);
    pixels += t.Area;
  }
  EXPECT_EQ(pixels, 5425);
}
