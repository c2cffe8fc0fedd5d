// Fan triangles: centroids, scaled areas, nearest accepted ball, total.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"

namespace {

TRefBalls Balls(std::initializer_list<TRefBall> entries) {
  TRefBalls balls;
  for (const TRefBall& b : entries) balls.Add(std::make_unique<TRefBall>(b));
  return balls;
}

TRefBall Ball(int32_t x, int32_t y) {
  TRefBall b;
  b.IsBall = true;
  b.X = x;
  b.Y = y;
  return b;
}

TRefBall Rejected() { return TRefBall(); }

TTriangle& AddTriangle(TTriangles& list, TPoint p1, TPoint p2, TPoint p3) {
  return list.Add(std::make_unique<TTriangle>(p1, p2, p3));
}

}  // namespace

TEST(Det2, UsesExtendedPrecision) {
  // (2^32 + 1)(2^32 - 1) - 2^32 * 2^32 = -1; the products need 64 mantissa
  // bits, which doubles do not have (they would give 0).
  const long double big = 4294967296.0L;
  EXPECT_EQ(Det2(big + 1, big, big, big - 1), -1.0L);
  EXPECT_EQ(Det2(10, 0, 0, 10), 100.0L);
  EXPECT_EQ(Det2(0, 10, 10, 0), -100.0L);
}

TEST(Triangle, CentroidTruncatesTowardZero) {
  const struct {
    TPoint P1, P2, P3;
    int32_t CX, CY;
  } cases[] = {
      // The fan of the square (0,0) (10,0) (10,10) (0,10) around (5,5).
      {{5, 5}, {0, 0}, {10, 0}, 5, 1},
      {{5, 5}, {10, 0}, {10, 10}, 8, 5},
      {{5, 5}, {10, 10}, {0, 10}, 5, 8},
      {{5, 5}, {0, 10}, {0, 0}, 1, 5},
      {{0, 0}, {1, 0}, {1, 1}, 0, 0},
      {{-1, -2}, {0, 0}, {0, 0}, 0, 0},   // -1 div 3 and -2 div 3 are 0, not -1
      {{-2, -5}, {-2, 0}, {0, 0}, -1, -1},
      {{7, 7}, {7, 7}, {7, 7}, 7, 7},
      {{2147483647, 0}, {2147483647, 0}, {2147483647, 0}, 2147483647, 0},  // no overflow
  };
  for (const auto& c : cases) {
    const TTriangle t(c.P1, c.P2, c.P3);
    EXPECT_EQ(t.CX, c.CX) << c.P1.X << "," << c.P2.X << "," << c.P3.X;
    EXPECT_EQ(t.CY, c.CY) << c.P1.Y << "," << c.P2.Y << "," << c.P3.Y;
    EXPECT_EQ(t.BallIndex, -1);
    EXPECT_EQ(t.Area, 0);
  }
}

TEST(Triangle, AreaIsHalfTheCrossProductTimesScale) {
  const double scale = 25.0 / 1764;
  const struct {
    TPoint P1, P2, P3;
    double Scale;
    double Area;
  } cases[] = {
      {{5, 5}, {0, 0}, {10, 0}, scale, 25 * scale},
      {{5, 5}, {10, 0}, {0, 0}, scale, 25 * scale},  // other direction, same area
      {{5, 5}, {0, 0}, {10, 0}, 1, 25},
      {{0, 0}, {1, 0}, {1, 1}, 1, 0.5},
      {{0, 0}, {3, 3}, {6, 6}, 1, 0},                // collinear
      {{4, 4}, {4, 4}, {4, 4}, 1, 0},
      {{5, 5}, {0, 0}, {10, 0}, 0, 0},
      {{5, 5}, {0, 0}, {10, 0}, -2, -50},           // the scale keeps its sign
      {{0, 0}, {0, 5}, {0, -5}, 1, 0},               // a -0 cross product counts +0
      // Differences of the full 32-bit range stay exact.
      {{-2147483647 - 1, 0}, {2147483647, 0}, {0, 2147483647}, 1,
       4294967295.0 * 2147483647.0 / 2},
  };
  for (const auto& c : cases) {
    TTriangle t(c.P1, c.P2, c.P3);
    t.ComputeArea(c.Scale);
    EXPECT_EQ(t.Area, c.Area) << c.P2.X << "," << c.P2.Y << " scale " << c.Scale;
    EXPECT_EQ(std::signbit(t.Area), std::signbit(c.Area));
  }
}

TEST(Triangles, EachTakesTheNearestAcceptedBall) {
  TTriangles list;
  // Centroids (3,0), (30,0), (0,3), (-3,0).
  AddTriangle(list, {3, 0}, {3, 0}, {3, 0});
  AddTriangle(list, {30, 0}, {30, 0}, {30, 0});
  AddTriangle(list, {0, 3}, {0, 3}, {0, 3});
  AddTriangle(list, {-3, 0}, {-3, 0}, {-3, 0});
  // A rejected entry sits on the first centroid; balls 1 and 3 are at equal
  // distance from (0, 3); ball 2 is nearest to (30, 0).
  const TRefBalls balls = Balls({Rejected(), Ball(3, 3), Ball(20, 0), Ball(-3, 3)});
  list.AssignBalls(&balls);
  EXPECT_EQ(list[0].BallIndex, 1);  // the rejected entry at distance 0 is never taken
  EXPECT_EQ(list[1].BallIndex, 2);
  EXPECT_EQ(list[2].BallIndex, 1);  // tie: the lower index
  EXPECT_EQ(list[3].BallIndex, 3);
}

TEST(Triangles, ReassignmentCoversEveryTriangleAndCanFindNone) {
  TTriangles list;
  AddTriangle(list, {0, 0}, {0, 0}, {0, 0});
  const TRefBalls near = Balls({Ball(1, 1), Ball(50, 50)});
  const TRefBalls far = Balls({Ball(50, 50), Ball(1, 1)});
  list.AssignBalls(&near);
  EXPECT_EQ(list[0].BallIndex, 0);
  AddTriangle(list, {49, 49}, {49, 49}, {49, 49});
  list.AssignBalls(&far);
  EXPECT_EQ(list[0].BallIndex, 1) << "earlier triangles follow the new list";
  EXPECT_EQ(list[1].BallIndex, 0);
  // No list, an empty list, or a list without an accepted ball: none.
  const TRefBalls empty;
  const TRefBalls rejected = Balls({Rejected(), Rejected()});
  for (const TRefBalls* balls : {static_cast<const TRefBalls*>(nullptr), &empty, &rejected}) {
    list.AssignBalls(balls);
    EXPECT_EQ(list[0].BallIndex, -1);
    EXPECT_EQ(list[1].BallIndex, -1);
  }
}

TEST(Triangles, TotalAreaSumsInListOrder) {
  TTriangles list;
  EXPECT_EQ(list.TotalArea(), 0);
  // Added in this order the doubles sum to 1 + 2^-53 + 2^-53 = 1 (each small
  // term is lost); another order would give a different last bit.
  for (double area : {1.0, 0x1p-53, 0x1p-53}) AddTriangle(list, {0, 0}, {0, 0}, {0, 0}).Area = area;
  EXPECT_EQ(list.TotalArea(), 1.0);
  TTriangles reversed;
  for (double area : {0x1p-53, 0x1p-53, 1.0})
    AddTriangle(reversed, {0, 0}, {0, 0}, {0, 0}).Area = area;
  EXPECT_EQ(reversed.TotalArea(), 1.0 + 0x1p-52);
}

namespace {

// The area a triangle had when every fan triangle counted without sign.
double UnsignedArea(const TTriangle& t, double scale) {
  const long double det = Det2(static_cast<long double>(int64_t{t.P2.X} - t.P1.X),
                               static_cast<long double>(int64_t{t.P2.Y} - t.P1.Y),
                               static_cast<long double>(int64_t{t.P3.X} - t.P1.X),
                               static_cast<long double>(int64_t{t.P3.Y} - t.P1.Y));
  return static_cast<double>(std::fabs(det) * 0.5L * static_cast<long double>(scale));
}

std::vector<TPoint> Reversed(std::vector<TPoint> v) { return {v.rbegin(), v.rend()}; }

}  // namespace

// Every fan that its centre sees from inside (each convex polygon among
// them) gives bit for bit the areas and the total that unsigned triangles
// gave, in both click directions, whatever the scale.
TEST(Fan, StarShapedFansKeepTheUnsignedAreasBitForBit) {
  const std::vector<std::vector<TPoint>> polygons = {
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},
      {{0, 0}, {1, 0}, {1, 1}},                                   // centre on a vertex
      {{7, 9}},                                                    // one vertex
      {{3, 4}, {3, 4}},                                            // a double click
      {{0, 0}, {0, 10}},                                           // a line: all zero
      {{0, 0}, {20, 5}, {40, 0}, {40, 40}, {20, 35}, {0, 40}},     // concave, M = (20, 20) sees all
      {{20, 0}, {25, 15}, {40, 20}, {25, 25}, {20, 40}, {15, 25}, {0, 20}, {15, 15}},  // a star
      {{0, 5}, {0, -5}, {-1, -5}, {-1, 5}},                        // M on an edge: a -0 cross product
      {{-2147483647 - 1, -2147483647 - 1}, {2147483647, -2147483647 - 1},
       {2147483647, 2147483647}, {-2147483647 - 1, 2147483647}},  // the whole 32-bit range
  };
  for (const double scale : {1.0, 25.0 / 1764, 0.1, 3e-7}) {
    for (const auto& polygon : polygons) {
      for (const auto& vertices : {polygon, Reversed(polygon)}) {
        SCOPED_TRACE(::testing::Message() << "first vertex " << vertices[0].X << "," << vertices[0].Y
                                          << " of " << vertices.size() << ", scale " << scale);
        TTriangles fan;
        fan.AddFan(vertices);
        double plainTotal = 0;
        for (int t = 0; t < fan.Count(); ++t) {
          fan[t].ComputeArea(scale);
          const double plain = UnsignedArea(fan[t], scale);
          EXPECT_EQ(std::bit_cast<uint64_t>(fan[t].Area), std::bit_cast<uint64_t>(plain)) << t;
          plainTotal += plain;
        }
        EXPECT_EQ(std::bit_cast<uint64_t>(fan.TotalArea()), std::bit_cast<uint64_t>(plainTotal));
      }
    }
  }
}

// Polygons that their vertex mean does not see from inside: the triangles
// outside cancel, and the total is the enclosed area times the scale in
// either direction, where unsigned triangles gave several times as much.
TEST(Fan, ConcaveFansGiveTheEnclosedArea) {
  const struct {
    std::vector<TPoint> Vertices;
    double Enclosed;  // shoelace area in square pixels
    double Unsigned;  // what unsigned triangles gave
  } cases[] = {
      {{{300, 200}, {400, 200}, {400, 300}, {390, 300}, {390, 210}, {300, 210}}, 1900, 6670},
      {{{0, 0}, {100, 0}, {100, 10}, {10, 10}, {10, 100}, {0, 100}}, 1900, 6580},
      {{{0, 0}, {60, 0}, {60, 60}, {50, 60}, {50, 10}, {10, 10}, {10, 60}, {0, 60}}, 1600, 4480},
  };
  for (const auto& c : cases) {
    for (const auto& vertices : {c.Vertices, Reversed(c.Vertices)}) {
      SCOPED_TRACE(::testing::Message() << vertices[0].X << "," << vertices[0].Y << " of " << vertices.size());
      TTriangles fan;
      fan.AddFan(vertices);
      EXPECT_EQ(FanCrossSum(fan[0].P1, vertices) * (vertices[1] == c.Vertices[1] ? 1 : -1),
                static_cast<__int128>(2 * c.Enclosed));
      double unsignedTotal = 0;
      for (int t = 0; t < fan.Count(); ++t) {
        fan[t].ComputeArea(1);
        unsignedTotal += UnsignedArea(fan[t], 1);
      }
      EXPECT_EQ(fan.TotalArea(), c.Enclosed);
      EXPECT_EQ(unsignedTotal, c.Unsigned);
      for (int t = 0; t < fan.Count(); ++t) fan[t].ComputeArea(25.0 / 1764);
      EXPECT_DOUBLE_EQ(fan.TotalArea(), c.Enclosed * 25 / 1764);
    }
  }
}

// The orientation comes from the exact shoelace sum: a polygon spanning the
// whole 32-bit range needs 66-bit products.
TEST(Fan, CrossSumIsExactAtTheIntegerLimits) {
  const int32_t lo = INT32_MIN, hi = INT32_MAX;
  const std::vector<TPoint> square{{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
  const __int128 side = static_cast<__int128>(hi) - lo;
  EXPECT_EQ(FanCrossSum({0, 0}, square), 2 * side * side);
  EXPECT_EQ(FanCrossSum({hi, lo}, Reversed(square)), -2 * side * side);
  TTriangles fan;
  fan.AddFan(Reversed(square));
  for (int t = 0; t < fan.Count(); ++t) EXPECT_EQ(fan[t].Orientation, -1);
}

// Fans are numbered runs of triangles: the last one can be taken back, and
// each gives back its polygon; lone triangles belong to none.
TEST(Fan, ListKnowsItsFans) {
  TTriangles list;
  AddTriangle(list, {0, 0}, {1, 0}, {0, 1});
  EXPECT_EQ(list.AddFan({{0, 0}, {10, 0}, {10, 10}}), 1);
  EXPECT_EQ(list.AddFan({{5, 5}, {6, 5}, {6, 6}, {5, 6}}), 4);
  EXPECT_EQ(list.FanPolygons(),
            (std::vector<std::vector<TPoint>>{{{0, 0}, {10, 0}, {10, 10}}, {{5, 5}, {6, 5}, {6, 6}, {5, 6}}}));
  EXPECT_EQ(list[4].P1, (TPoint{5, 5}));
  list.DeleteLastFan();
  EXPECT_EQ(list.Count(), 4);
  list.DeleteLastFan();
  EXPECT_EQ(list.Count(), 1);
  list.DeleteLastFan();
  EXPECT_EQ(list.Count(), 1) << "a lone triangle is no fan";
  EXPECT_TRUE(list.FanPolygons().empty());
}

// Assigning only what was added since, against unchanged balls, gives what
// assigning the whole list gives; removing triangles or changing the balls
// makes the next assignment start over where needed.
TEST(TrianglesAssignment, NewTrianglesOnlyEqualsTheWholeList) {
  TRefBalls balls;
  const struct {
    int32_t X, Y;
    bool Accepted;
  } placed[] = {{5, 5, true}, {40, 10, false}, {30, 30, true}, {0, 60, true}};
  for (const auto& p : placed) {
    auto ball = std::make_unique<TRefBall>();
    ball->X = p.X;
    ball->Y = p.Y;
    ball->IsBall = p.Accepted;
    balls.Add(std::move(ball));
  }
  TTriangles incremental, plain;
  auto both = [&](const std::vector<TPoint>& fan) {
    incremental.AddFan(fan);
    plain.AddFan(fan);
    incremental.AssignNewBalls(&balls);
    plain.AssignBalls(&balls);
    ASSERT_EQ(incremental.Count(), plain.Count());
    for (int t = 0; t < plain.Count(); ++t) EXPECT_EQ(incremental[t].BallIndex, plain[t].BallIndex) << t;
  };
  both({{0, 0}, {20, 0}, {10, 20}});
  both({{30, 0}, {60, 0}, {60, 50}, {20, 40}});
  balls.Items(1).IsBall = true;  // the same list, another verdict
  both({{0, 50}, {10, 70}, {-5, 60}});
  balls.Items(2).X = 35;  // a ball moved
  both({{1, 1}, {2, 1}, {1, 2}});
  incremental.DeleteLastFan();
  plain.DeleteLastFan();
  both({{50, 50}, {70, 50}, {60, 70}});
  incremental.AssignNewBalls(nullptr);  // no list: every triangle without a ball
  for (int t = 0; t < incremental.Count(); ++t) EXPECT_EQ(incremental[t].BallIndex, -1);
  incremental.Clear();
  plain.Clear();
  both({{30, 30}, {31, 30}, {30, 31}});
}
