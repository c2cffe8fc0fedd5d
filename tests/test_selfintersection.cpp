// Polygons that cross or touch themselves, found in exact integer arithmetic.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "measurement/SelfIntersection.h"

namespace {

// Every pair of edges that are not neighbours, by the plain definition.
bool PlainSelfIntersects(const std::vector<TPoint>& vertices) {
  const std::vector<TPoint> v = DistinctVertices(vertices);
  const size_t n = v.size();
  if (n < 4) return false;
  auto turn = [](TPoint a, TPoint b, TPoint c) {
    const int64_t cross = (int64_t{b.X} - a.X) * (c.Y - a.Y) - (int64_t{b.Y} - a.Y) * (c.X - a.X);
    return (cross > 0) - (cross < 0);
  };
  auto within = [](TPoint a, TPoint b, TPoint p) {
    return std::min(a.X, b.X) <= p.X && p.X <= std::max(a.X, b.X) && std::min(a.Y, b.Y) <= p.Y &&
           p.Y <= std::max(a.Y, b.Y);
  };
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      const TPoint a = v[i], b = v[(i + 1) % n], c = v[j], d = v[(j + 1) % n];
      const int d1 = turn(a, b, c), d2 = turn(a, b, d), d3 = turn(c, d, a), d4 = turn(c, d, b);
      if ((d1 * d2 < 0 && d3 * d4 < 0) || (d1 == 0 && within(a, b, c)) ||
          (d2 == 0 && within(a, b, d)) || (d3 == 0 && within(c, d, a)) || (d4 == 0 && within(c, d, b)))
        return true;
    }
  return false;
}

}  // namespace

TEST(SelfIntersection, CrossingTouchingAndOverlappingEdges) {
  const int32_t lo = INT32_MIN, hi = INT32_MAX;
  const struct {
    const char* Name;
    std::vector<TPoint> Vertices;
    bool Intersects;
  } cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"L shape", {{300, 200}, {400, 200}, {400, 300}, {390, 300}, {390, 210}, {300, 210}}, false},
      {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true},
      {"figure eight through one vertex", {{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}, true},
      {"vertex on a far edge", {{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}, true},
      {"edges overlapping on one line", {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 0}, {2, 0}, {2, -5}, {0, -5}},
       true},
      {"spike back along its own edge", {{0, 0}, {10, 0}, {10, 10}, {10, 5}, {0, 10}}, true},
      {"a double click is one vertex", {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}}, false},
      {"last vertex equal to the first", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, false},
      {"three distinct vertices never", {{0, 0}, {10, 0}, {5, 0}, {5, 0}}, false},
      {"three, folded onto a line", {{0, 0}, {10, 0}, {5, 0}}, false},
      {"one point", {{3, 3}, {3, 3}, {3, 3}}, false},
      {"nothing", {}, false},
      {"square over the whole 32-bit range", {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}}, false},
      {"bow tie over the whole 32-bit range", {{lo, lo}, {hi, hi}, {hi, lo}, {lo, hi}}, true},
      {"near miss at the limits", {{lo, lo}, {hi, lo + 1}, {hi, hi}, {hi - 1, lo + 1}}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SelfIntersects(c.Vertices), c.Intersects) << c.Name;
    // The plain reference computes in 64 bits: small coordinates only.
    if (c.Vertices.empty() || c.Vertices[0].X > lo) {
      EXPECT_EQ(PlainSelfIntersects(c.Vertices), c.Intersects) << c.Name;
    }
  }
}

TEST(SelfIntersection, DistinctVerticesMergeRepeatsInARow) {
  EXPECT_EQ(DistinctVertices({{1, 1}, {1, 1}, {2, 2}, {1, 1}, {1, 1}}), (std::vector<TPoint>{{1, 1}, {2, 2}}));
  EXPECT_EQ(DistinctVertices({{1, 1}, {2, 2}, {1, 1}, {3, 3}}),
            (std::vector<TPoint>{{1, 1}, {2, 2}, {1, 1}, {3, 3}}));
  EXPECT_EQ(DistinctVertices({{4, 4}, {4, 4}}), (std::vector<TPoint>{{4, 4}}));
}

// The sweep tests only edges whose boxes overlap: on random small polygons,
// crossing or not, it agrees with testing every pair of edges.
TEST(SelfIntersection, SweepAgreesWithEveryPairOfEdges) {
  std::mt19937 random(5);
  int intersecting = 0;
  for (int round = 0; round < 20000; ++round) {
    const int32_t range = 3 + static_cast<int32_t>(random() % 30);
    std::uniform_int_distribution<int32_t> coordinate(0, range);
    std::vector<TPoint> v(1 + random() % 9);
    for (TPoint& p : v) p = {coordinate(random), coordinate(random)};
    const bool plain = PlainSelfIntersects(v);
    intersecting += plain;
    ASSERT_EQ(SelfIntersects(v), plain) << "round " << round;
  }
  EXPECT_GT(intersecting, 1000);
  EXPECT_LT(intersecting, 19000);
}
