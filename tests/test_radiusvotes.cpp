// Radius votes: the pair rule around a centre candidate, cast by grouping the
// border pixels into lines through the centre, checked against every ordered
// pair tested one by one.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "detection/RadiusVotes.h"
#include "detection/VoteGeometry.h"
#include "imaging/Vision.h"

namespace {

using Histogram = std::array<int32_t, RadiusBins>;

// The pair rule exactly as stated: every ordered pair, l = m included, the
// tests in their order. Counts votes whose partner is the centre itself.
int64_t PlainRadiusVotes(TPoint c, const std::vector<TPoint>& b, int32_t* histogram) {
  // Only votes that land inside the histogram are counted, so this totals the in-range votes whose
  // partner Q is the centre.
  int64_t withCentre = 0;
  // Both loops run over every index, so each pair is tried from both ends, and l == m always falls
  // out at the equal-X test, as do any two copies of one pixel. In "duplicates pair with others
  // only", each copy of (40, 40) votes with (60, 60) in both orders, giving four votes.
  for (size_t l = 0; l < b.size(); ++l)
    for (size_t m = 0; m < b.size(); ++m) {
      const TPoint P = b[l], Q = b[m];
      // Only points exactly on one line through c pass, so in "not on one line" the points (40,
      // 40) and (61, 62) stop here.
      if (ChordAngle(c, P, Q) != 0.0) continue;
      if (P.X == Q.X) continue;
      if (P.Y == Q.Y) continue;
      // The test is strictly below 5. In "difference exactly 5", the points (53, 54) and (44, 42)
      // lie 5 and 10 from (50, 50), so that pair casts nothing in either order.
      if (!(DistanceDifference(P, c, Q) < 5)) continue;
      // The vote goes to P's own distance, rounded to nearest. In "ends in different bins", (43,
      // 43) lies 9.9 from the centre and votes in bin 10, while (44, 44) at 8.5 votes in bin 0.
      const int32_t h = static_cast<int32_t>(std::nearbyint(PointDistance(P, c)));
      const int32_t bin = BinStart(h, RadiusBinWidth);
      // Distance 199.4 rounds to 199 and votes in bin 190, while 199.6 rounds to 200 and is
      // dropped here.
      if (bin < RadiusBins) {
        ++histogram[bin];
        if (Q == c) ++withCentre;
      }
    }
  return withCentre;
}

// The histogram starts from zero because CastRadiusVotes adds to the counts it is given.
Histogram Votes(TPoint c, const std::vector<TPoint>& border) {
  Histogram h{};
  CastRadiusVotes(c, border, h.data());
  return h;
}

// Small deterministic generator: the same cases on every platform.
class TCases {
 public:
  explicit TCases(uint32_t seed) : FGen(seed) {}
  int32_t Int(int32_t lo, int32_t hi) {  // lo..hi inclusive
    return lo + static_cast<int32_t>(FGen() % static_cast<uint32_t>(hi - lo + 1));
  }
  double Unit() { return (FGen() & 0xFFFFFF) / double(0x1000000); }

  std::vector<TPoint> Cloud(TPoint c, int32_t n) {
    // Spreads run from a few pixels to thousands, so pairs range from tightly packed to mostly
    // beyond the last bin.
    const int32_t spread = std::array{2, 6, 15, 40, 150, 3000}[Int(0, 5)];
    std::vector<TPoint> b;
    for (int32_t i = 0; i < n; ++i) b.push_back({c.X + Int(-spread, spread), c.Y + Int(-spread, spread)});
    return b;
  }
  std::vector<TPoint> Ring(TPoint c, int32_t n) {
    const double r = Int(1, 210) + Unit();
    const int32_t noise = Int(0, 2);
    std::vector<TPoint> b;
    for (int32_t i = 0; i < n; ++i) {
      const double t = 2.0 * 3.141592653589793 * Unit();
      b.push_back({c.X + static_cast<int32_t>(std::lround(r * std::cos(t))) + Int(-noise, noise),
                   c.Y + static_cast<int32_t>(std::lround(r * std::sin(t))) + Int(-noise, noise)});
    }
    return b;
  }
  // Points on a few lines through the centre, both sides, the centre included.
  std::vector<TPoint> Lines(TPoint c, int32_t n) {
    // A direction may be (0, 0) and k may be 0, so points on the centre itself also come from
    // here.
    std::vector<std::array<int32_t, 2>> dirs;
    const int32_t lines = Int(1, 4);
    for (int32_t i = 0; i < lines; ++i) dirs.push_back({Int(-4, 4), Int(-4, 4)});
    const int32_t reach = Int(2, 60);
    std::vector<TPoint> b;
    for (int32_t i = 0; i < n; ++i) {
      const auto& d = dirs[Int(0, lines - 1)];
      const int32_t k = Int(-reach, reach);
      b.push_back({c.X + k * d[0], c.Y + k * d[1]});
    }
    return b;
  }

  std::vector<TPoint> Border(TPoint c) {
    const int32_t n = Int(0, 90);
    std::vector<TPoint> b;
    switch (Int(0, 2)) {
      case 0: b = Cloud(c, n); break;
      case 1: b = Ring(c, n); break;
      default: b = Lines(c, n); break;
    }
    // Copies of border pixels and pixels on the centre, at random places
    const int32_t copies = Int(0, 3) == 0 ? Int(1, 10) : 0;
    // n may be 0, and an empty border has no pixel to copy.
    for (int32_t i = 0; i < copies && !b.empty(); ++i) b.push_back(b[Int(0, int32_t(b.size()) - 1)]);
    const int32_t centres = Int(0, 3) == 0 ? Int(1, 3) : 0;
    for (int32_t i = 0; i < centres; ++i) b.push_back(c);
    // The shuffle uses the same generator, so the order stays fixed for a given seed.
    std::shuffle(b.begin(), b.end(), FGen);
    return b;
  }

 private:
  std::mt19937 FGen;
};

}  // namespace

TEST(RadiusVotes, PairRuleExamples) {
  const TPoint C{50, 50};
  struct Case {
    const char* what;
    std::vector<TPoint> border;
    std::vector<std::pair<int32_t, int32_t>> bins;  // bin, count; all others 0
  };
  const Case cases[] = {
      {"diameter", {{40, 40}, {60, 60}}, {{10, 2}}},
      {"radii 14.1 and 17.0", {{40, 40}, {62, 62}}, {{10, 2}}},
      {"difference 11.3", {{30, 30}, {62, 62}}, {}},
      {"horizontal", {{40, 50}, {60, 50}}, {}},
      {"horizontal far", {{80, 50}, {20, 50}}, {}},
      {"vertical", {{50, 40}, {50, 61}}, {}},
      {"not on one line", {{40, 40}, {61, 62}}, {}},
      {"short diameter", {{53, 54}, {47, 46}}, {{0, 2}}},
      {"same side of C", {{40, 40}, {38, 38}}, {{10, 2}}},
      {"ends in different bins, 9.9 rounds up", {{43, 43}, {44, 44}}, {{0, 1}, {10, 1}}},
      {"duplicates pair with others only", {{40, 40}, {40, 40}, {60, 60}}, {{10, 4}}},
      {"difference exactly 5", {{53, 54}, {44, 42}}, {}},
      {"distance 199.6 dropped", {{168, 211}, {-68, -111}}, {}},
      {"distance 199.4 votes", {{169, 210}, {-69, -110}}, {{190, 2}}},
      {"partner on the centre", {{50, 50}, {52, 53}}, {{0, 1}}},
      {"on the centre, distance 5", {{50, 50}, {53, 54}}, {}},
      {"on the centre, axis", {{50, 50}, {50, 53}}, {}},
      {"centre twice", {{50, 50}, {52, 53}, {50, 50}}, {{0, 2}}},
      {"only the centre", {{50, 50}, {50, 50}}, {}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Histogram expected{};
    for (const auto& [bin, count] : c.bins) expected[bin] = count;
    Histogram plain{};
    PlainRadiusVotes(C, c.border, plain.data());
    EXPECT_EQ(plain, expected);
    EXPECT_EQ(Votes(C, c.border), expected);
  }
}

// A negative count in another bin stays as it was, and an empty border changes nothing.
TEST(RadiusVotes, AddsToTheCountsAlreadyThere) {
  Histogram h{};
  h[10] = 5;
  h[7] = -3;
  CastRadiusVotes({50, 50}, {{40, 40}, {60, 60}}, h.data());
  EXPECT_EQ(h[10], 7);
  EXPECT_EQ(h[7], -3);
  CastRadiusVotes({50, 50}, {}, h.data());
  EXPECT_EQ(h[10], 7);
}

// Random starting counts make the comparison check that both ways add to what is already there
// rather than overwrite it.
TEST(RadiusVotes, GroupedVotesEqualEveryPairTestedOneByOne) {
  TCases gen(20240611);
  int64_t votes = 0, withCentre = 0, nonEmpty = 0;
  for (int32_t run = 0; run < 6000; ++run) {
    const TPoint c{gen.Int(-300, 300), gen.Int(-300, 300)};
    const std::vector<TPoint> border = gen.Border(c);
    Histogram start{};
    for (int32_t& v : start) v = gen.Int(0, 3) == 0 ? gen.Int(0, 50) : 0;
    Histogram plain = start;
    withCentre += PlainRadiusVotes(c, border, plain.data());
    Histogram grouped = start;
    CastRadiusVotes(c, border, grouped.data());
    ASSERT_EQ(grouped, plain) << "case " << run;
    for (int32_t i = 0; i < RadiusBins; ++i) votes += plain[i] - start[i];
    nonEmpty += plain != start;
  }
  // The cases exercise the rule, including partners on the centre.
  EXPECT_GT(nonEmpty, 3000);
  EXPECT_GT(votes, 100000);
  EXPECT_GT(withCentre, 50);
}
