// Geometry of radius votes: bin starts, the chord angle that decides which
// pairs lie on one line through the centre, and the distances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "detection/VoteGeometry.h"

namespace {

constexpr int32_t kMinInt = std::numeric_limits<int32_t>::min();
constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

}  // namespace

TEST(VoteGeometry, BinStartTruncatesTowardZero) {
  struct Case {
    int32_t a, b, expected;
  };
  const Case cases[] = {
      {37, 10, 30},   {30, 10, 30},     {9, 10, 0},          {0, 10, 0},
      {199, 10, 190}, {200, 10, 200},   {-7, 10, 0},         {-13, 10, -10},
      {-20, 10, -20}, {37, -10, 30},    {-37, -10, -30},     {5, 1, 5},
      {kMaxInt, 10, 2147483640},        {kMinInt, 10, -2147483640},
      {kMinInt, -1, kMinInt},           {42, 0, 42},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BinStart(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST(VoteGeometry, ChordAngleIsExactlyZeroOnOneLineAndPositiveOffIt) {
  struct Case {
    TPoint c, p, q;
    double expected;  // NaN: only "above 0" is asserted
  };
  const double kAbove = std::nan("");
  const Case cases[] = {
      {{0, 0}, {3, 4}, {6, 8}, 0.0},
      {{0, 0}, {3, 4}, {-3, -4}, 0.0},
      {{0, 0}, {3, 4}, {0, 0}, 0.0},      // q on the centre
      {{0, 0}, {3, 4}, {3, 4}, 0.0},      // q on p
      {{50, 50}, {53, 54}, {47, 46}, 0.0},
      {{50, 50}, {80, 50}, {20, 50}, 0.0},
      {{5, 5}, {5, 9}, {5, -100}, 0.0},
      {{1000, 1000}, {1003, 1997}, {997, 3}, 0.0},
      {{0, 0}, {10, 0}, {10, 5}, 90.0},
      {{0, 0}, {0, 7}, {3, 7}, 90.0},
      {{7, 7}, {7, 7}, {9, 9}, 90.0},     // p on the centre casts nothing
      {{7, 7}, {7, 7}, {7, 7}, 90.0},
      {{0, 0}, {1, 0}, {0, 1}, 45.0},
      {{50, 50}, {40, 40}, {61, 62}, kAbove},
      {{0, 0}, {3000, 2999}, {-3000, -3000}, kAbove},
      // Far apart: the cosine rounds to 1 in doubles, the angle must not read 0.
      {{100000000, 1}, {0, 0}, {-100000000, 0}, kAbove},
  };
  for (const Case& c : cases) {
    const double angle = ChordAngle(c.c, c.p, c.q);
    SCOPED_TRACE(testing::Message() << "c (" << c.c.X << "," << c.c.Y << ") p (" << c.p.X << ","
                                    << c.p.Y << ") q (" << c.q.X << "," << c.q.Y << ")");
    if (std::isnan(c.expected)) {
      EXPECT_GT(angle, 0.0);
      EXPECT_LE(angle, 90.0);
    } else if (c.expected == 45.0) {
      EXPECT_NEAR(angle, 45.0, 1e-12);
    } else {
      EXPECT_EQ(angle, c.expected);
    }
  }
}

TEST(VoteGeometry, ChordAngleFollowsTheCosineOfTheTwoLines) {
  // Angle at p between p->c and p->q, folded into 0..90 degrees.
  struct Case {
    TPoint c, p, q;
  };
  const Case cases[] = {{{0, 0}, {4, 0}, {0, 3}},   {{10, 20}, {13, 24}, {20, 20}},
                        {{-5, 8}, {6, -2}, {1, 1}}, {{0, 0}, {2, 1}, {-7, 3}}};
  for (const Case& c : cases) {
    const double ux = c.c.X - c.p.X, uy = c.c.Y - c.p.Y;
    const double vx = c.p.X - c.q.X, vy = c.p.Y - c.q.Y;
    const double cosine = (ux * vx + uy * vy) / (std::sqrt(ux * ux + uy * uy) * std::sqrt(vx * vx + vy * vy));
    const double expected = std::acos(std::fabs(cosine)) * 180.0 / std::numbers::pi;
    EXPECT_NEAR(ChordAngle(c.c, c.p, c.q), expected, 1e-9);
  }
}

TEST(VoteGeometry, DistancesAreEuclidean) {
  struct Case {
    TPoint a, b;
    double expected;
  };
  const Case cases[] = {
      {{0, 0}, {3, 4}, 5.0},
      {{3, 4}, {0, 0}, 5.0},
      {{-3, -4}, {0, 0}, 5.0},
      {{7, 7}, {7, 7}, 0.0},
      {{0, 0}, {1, 1}, std::sqrt(2.0)},
      // Sums of squares beyond 32 bits stay exact.
      {{0, 0}, {46341, 46341}, std::sqrt(4294976562.0)},
      {{-30000, -30000}, {30000, 30000}, std::sqrt(7200000000.0)},
  };
  for (const Case& c : cases) EXPECT_EQ(Distance(c.a, c.b), c.expected);

  struct DiffCase {
    TPoint p, c, q;
    double expected;
  };
  const DiffCase diffs[] = {
      {{3, 4}, {0, 0}, {-6, -8}, 5.0},  // not below 5: such a pair does not vote
      {{40, 40}, {50, 50}, {60, 60}, 0.0},
      {{30, 30}, {50, 50}, {62, 62}, std::sqrt(800.0) - std::sqrt(288.0)},
      {{62, 62}, {50, 50}, {30, 30}, std::sqrt(800.0) - std::sqrt(288.0)},
      {{53, 54}, {50, 50}, {50, 50}, 5.0},
  };
  for (const DiffCase& d : diffs) EXPECT_EQ(DistanceDifference(d.p, d.c, d.q), d.expected);
}
