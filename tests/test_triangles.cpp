// Fan triangles: centroids, scaled areas, nearest accepted ball, total.
#include <gtest/gtest.h>

#include <memory>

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
      // Differences of the full 32-bit range stay exact.
      {{-2147483647 - 1, 0}, {2147483647, 0}, {0, 2147483647}, 1,
       4294967295.0 * 2147483647.0 / 2},
  };
  for (const auto& c : cases) {
    TTriangle t(c.P1, c.P2, c.P3);
    t.ComputeArea(c.Scale);
    EXPECT_EQ(t.Area, c.Area) << c.P2.X << "," << c.P2.Y << " scale " << c.Scale;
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
