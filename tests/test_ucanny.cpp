// Edge map: thinning of the gradient magnitude, automatic thresholds and
// hysteresis tracking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "SimdTargets.h"
#include "edges/SimdEdgeScan.h"
#include "edges/uCanny.h"
#include "reference/Hysteresis.h"
#include "reference/Thinning.h"

namespace {

// Builds a Width x Height image whose Data is indexed [x][y] and sets every pixel to fill. Width
// and Height are stored apart from Data, which lets a test make them disagree on purpose.
CTImage MakeImage(int32_t width, int32_t height, uint8_t fill = 0) {
  CTImage image;
  image.Data.SetLength(width, height);
  image.Width = width;
  image.Height = height;
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) image.Data[x][y] = fill;
  return image;
}

// Image from rows written top to bottom as they would appear on screen.
CTImage ImageFromRows(const std::vector<std::vector<int>>& rows) {
  // Rows are indexed [y][x] here but the image is indexed [x][y], so {{1, 2, 3}} becomes a 3 x 1
  // image with Data[2][0] = 3. The width comes from the first row, so rows must be non-empty and
  // of equal length.
  const int32_t height = static_cast<int32_t>(rows.size());
  const int32_t width = static_cast<int32_t>(rows[0].size());
  CTImage image = MakeImage(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) image.Data[x][y] = static_cast<uint8_t>(rows[y][x]);
  return image;
}

// Equal only when the extents match and each pixel matches. The extents are read from Width and
// Height, not from Data.
bool SamePixels(const CTImage& a, const CTImage& b) {
  if (a.Width != b.Width || a.Height != b.Height) return false;
  for (int32_t x = 0; x < a.Width; ++x)
    for (int32_t y = 0; y < a.Height; ++y)
      if (a.Data[x][y] != b.Data[x][y]) return false;
  return true;
}

// Gradient planes in the order NonMaxSuppression takes them, Gy before Gx. The tests set only a
// few entries and rely on the rest reading as zero, as in the lone centre gradient that survives
// because its neighbours are 0.
struct TPlanes {
  float_matrix Gy, Gx;
  TPlanes(int32_t width, int32_t height) {
    Gy.SetLength(width, height);
    Gx.SetLength(width, height);
  }
};

// ---------------------------------------------------------------------------
// Plain references: the thinning with every neighbour magnitude recomputed,
// and the tracer as the recursion it stands for.

void PlainNonMaxSuppression(const float_matrix& gy, const float_matrix& gx, CTImage& mag) {
  // Each neighbour's magnitude is recomputed from both planes at every use, so this scan keeps no
  // buffer of magnitudes and serves as the straightforward version to compare against.
  auto M = [&](int32_t x, int32_t y) { return Hypot(gy[x][y], gx[x][y]); };
  // Only x in 1..W-2 and y in 1..H-2 are visited, so the one-pixel frame keeps whatever the caller
  // put there. An image narrower or lower than 3 is left untouched: for width 2 the bound W-2 = 0
  // ends the loop at once.
  for (int32_t x = 1; x <= mag.Width - 2; ++x) {
    for (int32_t y = 1; y <= mag.Height - 2; ++y) {
      // Cleared first, so every early exit below leaves 0 for a visited pixel.
      mag.Data[x][y] = 0;
      const double vy = gy[x][y], vx = gx[x][y];
      // A gradient with both components under 0.01 counts as flat and stays 0. The smallest
      // non-zero gradient in the rounding test, 1/80 = 0.0125, already passes this cut.
      if (std::abs(vy) < 0.01 && std::abs(vx) < 0.01) continue;
      const double f = Hypot(vy, vx);
      double r, s1, d1, s2, d2;
      // The test is strictly greater, so |gx| = |gy| goes to the y branch. There r = 1 and only
      // the diagonals weigh: gx = gy = 1 compares against (x+1, y+1) and (x-1, y-1).
      if (std::abs(vx) > std::abs(vy)) {
        // r lies in [0, 1) and weights the diagonal neighbour against the straight one on each
        // side.
        r = std::abs(vy) / std::abs(vx);
        s1 = M(x - 1, y);
        s2 = M(x + 1, y);
        // The sign of gx * gy picks the diagonal pair. A zero component makes the product 0 and
        // selects the else pair, which then carries weight r = 0 anyway.
        if (vx * vy > 0) {
          d1 = M(x - 1, y - 1);
          d2 = M(x + 1, y + 1);
        } else {
          d1 = M(x - 1, y + 1);
          d2 = M(x + 1, y - 1);
        }
      } else {
        // Mirror case with y dominant: r = |gx| / |gy|, and the straight neighbours lie above and
        // below. Example gx = 1, gy = 2: r = 0.5, so q1 mixes (x, y+1) and (x+1, y+1) half and
        // half.
        r = std::abs(vx) / std::abs(vy);
        s1 = M(x, y + 1);
        s2 = M(x, y - 1);
        if (vx * vy > 0) {
          d1 = M(x + 1, y + 1);
          d2 = M(x - 1, y - 1);
        } else {
          d1 = M(x - 1, y + 1);
          d2 = M(x + 1, y - 1);
        }
      }
      // Linear interpolation on each side. Example gx = 2, gy = 1 at (2, 2): r = 0.5 and f =
      // sqrt(5), about 2.236. A 4.5 at (1, 1) gives q1 = 2.25, so the centre is suppressed; 4.4
      // gives 2.2 and the centre survives.
      const double q1 = r * d1 + (1 - r) * s1;
      const double q2 = r * d2 + (1 - r) * s2;
      // Ties suppress: a pixel must be strictly above both interpolated values, so two equal
      // neighbouring ridge columns both vanish.
      if (q1 >= f || q2 >= f) continue;
      // 20 f is compared with 255 before the cast, so large magnitudes clamp instead of wrapping.
      // std::nearbyint uses the current rounding mode, half to even by default, so f = 0.625 gives
      // 12.5 and stores 12.
      mag.Data[x][y] = 20 * f > 255 ? 255 : static_cast<uint8_t>(std::nearbyint(20 * f));
    }
  }
}

// Flood fill over the 8-neighbourhood. It marks (x, y) with 255 whatever that pixel's own
// magnitude, then recurses into each in-image neighbour at or above level. Any non-zero edge
// pixel, whether marked earlier or pre-set by the caller, ends its branch, so no pixel is entered
// twice. The depth grows with the size of the connected region, so it is run only on small images
// here, and the start must lie inside the image.
void RecursiveTraceEdge(int32_t x, int32_t y, int32_t level, CTImage& edges, const CTImage& mags) {
  if (edges.Data[x][y] != 0) return;
  edges.Data[x][y] = 255;
  for (int32_t dx = -1; dx <= 1; ++dx)
    for (int32_t dy = -1; dy <= 1; ++dy)
      if ((dx != 0 || dy != 0) && InImage(mags, x + dx, y + dy) && mags.Data[x + dx][y + dy] >= level)
        RecursiveTraceEdge(x + dx, y + dy, level, edges, mags);
}

// The edge map is cleared first, so pre-filled values never survive. The thresholds are replaced
// by AutoThresholds only when seed is strictly below follow; equal or higher values are used as
// given. Each pixel at or above seed then starts a trace at level follow, and a pixel already
// marked by an earlier trace returns at once.
void RecursiveHysteresis(int32_t seed, int32_t follow, CTImage& edges, const CTImage& mags) {
  for (int32_t x = 0; x < edges.Width; ++x)
    for (int32_t y = 0; y < edges.Height; ++y) edges.Data[x][y] = 0;
  if (seed < follow) AutoThresholds(mags, seed, follow);
  for (int32_t x = 0; x < edges.Width; ++x)
    for (int32_t y = 0; y < edges.Height; ++y)
      if (mags.Data[x][y] >= seed) RecursiveTraceEdge(x, y, follow, edges, mags);
}

// Random magnitude image with clusters, so that chains and gaps both occur.
CTImage RandomMagnitudes(std::mt19937& rng, int32_t width, int32_t height) {
  CTImage image = MakeImage(width, height);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) {
      const uint32_t u = rng() % 100;
      image.Data[x][y] = static_cast<uint8_t>(u < 55 ? 0 : u < 75 ? rng() % 80 : rng() % 256);
    }
  return image;
}

}  // namespace

// ---------------------------------------------------------------------------
// Small helpers

TEST(uCanny, InImageCoversExactlyTheExtents) {
  // In a 4 x 3 image the valid coordinates are x in 0..3 and y in 0..2. The int32 extremes must
  // count as outside too, and a default image has no pixels at all.
  const CTImage image = MakeImage(4, 3);
  struct TCase {
    int32_t X, Y;
    bool Inside;
  };
  const TCase cases[] = {{0, 0, true},  {3, 2, true},   {4, 0, false},         {0, 3, false},
                         {-1, 0, false}, {0, -1, false}, {INT32_MIN, 1, false}, {1, INT32_MAX, false}};
  for (const TCase& c : cases) EXPECT_EQ(InImage(image, c.X, c.Y), c.Inside) << c.X << ", " << c.Y;
  EXPECT_FALSE(InImage(CTImage{}, 0, 0));
}

// Hypot must equal sqrt(a*a + b*b) bit for bit, because the fast thinning and the plain scan both
// use it and are compared pixel by pixel.
TEST(uCanny, HypotIsThePlainSquareRootNotTheGuardedOne) {
  EXPECT_EQ(Hypot(3, 4), 5.0);
  EXPECT_EQ(Hypot(-3, 4), 5.0);
  // The plain formula overflows where std::hypot would rescale.
  EXPECT_TRUE(std::isinf(Hypot(1e200, 1e200)));
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> value(-100, 100);
  for (int i = 0; i < 1000; ++i) {
    const double a = value(rng), b = value(rng);
    ASSERT_EQ(Hypot(a, b), std::sqrt(a * a + b * b));
  }
}

// ---------------------------------------------------------------------------
// Non-maximum suppression

TEST(NonMaxSuppression, SurvivorIsTwentyTimesMagnitudeRoundedHalfToEvenAndClamped) {
  struct TCase {
    double Sobel;
    int Expected;
  };
  // Each Sobel value is chosen so that 20 * (Sobel / 20) is exact, which is asserted below,
  // putting 20 f exactly on the halves: 254.5 gives 254, 13.5 gives 14, 12.5 gives 12 and 0.5
  // gives 0. Anything above 255 clamps to 255.
  const TCase cases[] = {{300, 255}, {255.5, 255}, {255, 255}, {254.5, 254}, {13.5, 14},
                         {12.5, 12}, {2.5, 2},     {0.5, 0},   {100, 100}};
  for (const TCase& c : cases) {
    // A lone gradient in x at the centre of 3 x 3: neighbours 0, so it survives.
    TPlanes planes(3, 3);
    planes.Gx[1][1] = c.Sobel / 20;
    ASSERT_EQ(20 * (c.Sobel / 20), c.Sobel);
    // Pre-filled with 9 so that an unwritten centre would show up as 9 instead of passing as 0.
    CTImage mag = MakeImage(3, 3, 9);
    NonMaxSuppression(planes.Gy, planes.Gx, mag);
    EXPECT_EQ(mag.Data[1][1], c.Expected) << c.Sobel;
    // A lone gradient in y, negative, gives the same value.
    TPlanes turned(3, 3);
    turned.Gy[1][1] = -c.Sobel / 20;
    CTImage mag2 = MakeImage(3, 3, 9);
    NonMaxSuppression(turned.Gy, turned.Gx, mag2);
    EXPECT_EQ(mag2.Data[1][1], c.Expected) << -c.Sobel;
  }
  // Every quarter step up to 275 (all exact halves among them) against the
  // library's half-to-even rounding.
  for (int quarter = 0; quarter <= 1100; ++quarter) {
    // quarter / 80 makes 20 f = quarter / 4, so sobel runs from 0 to 275 in steps of 0.25,
    // covering every exact half below 255 as well as the clamp region.
    const double f = quarter / 80.0;
    TPlanes planes(3, 3);
    planes.Gx[1][1] = f;
    CTImage mag = MakeImage(3, 3);
    NonMaxSuppression(planes.Gy, planes.Gx, mag);
    const double sobel = 20 * f;
    // Only quarter 0 falls under the 0.01 cut, and any 20 f above 255 clamps.
    const int expected = f < 0.01 ? 0 : sobel > 255 ? 255 : static_cast<int>(std::nearbyint(sobel));
    ASSERT_EQ(mag.Data[1][1], expected) << sobel;
  }
}

TEST(NonMaxSuppression, GradientAlongXComparesLeftAndRightColumnsOnly) {
  // gx per column, uniform along y, gy = 0. Expected byte per interior column.
  struct TCase {
    std::string Name;
    std::vector<double> Columns;
    std::vector<int> Expected;  // interior columns 1 .. W-2
  };
  // Each column holds one gx value and gy is 0, so r = 0 and only the left and right neighbours
  // matter. In "ridge", column 2 (5 against 2 and 3) stores 100 and column 5 (4 against 1 and 0.5)
  // stores 80, while column 1 loses to its 5. The sign of gx makes no difference because
  // magnitudes are compared. In the ramp every column loses to its right neighbour.
  const std::vector<TCase> cases = {
      {"ridge", {1, 2, 5, 3, 1, 4, 0.5}, {0, 100, 0, 0, 80}},
      {"negative ridge", {-1, -2, -5, -3, -1, -4, 0.5}, {0, 100, 0, 0, 80}},
      {"equal neighbours both suppressed", {0, 1, 3, 3, 1, 0}, {0, 0, 0, 0}},
      // grey 0 | 10 between columns 3 and 4: Sobel 4 x 10 in both, divided by 20
      {"sharp step", {0, 0, 0, 2, 2, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
      {"ramp", {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0}},
  };
  for (const TCase& c : cases) {
    const int32_t width = static_cast<int32_t>(c.Columns.size()), height = 5;
    TPlanes planes(width, height);
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < height; ++y) planes.Gx[x][y] = c.Columns[x];
    // 77 marks the frame, which must come out unchanged.
    CTImage mag = MakeImage(width, height, 77);
    NonMaxSuppression(planes.Gy, planes.Gx, mag);
    for (int32_t x = 0; x < width; ++x)
      for (int32_t y = 0; y < height; ++y) {
        const bool frame = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        // Expected lists interior columns only, hence the index x - 1.
        const int expected = frame ? 77 : c.Expected[x - 1];
        EXPECT_EQ(mag.Data[x][y], expected) << c.Name << " at " << x << ", " << y;
      }
  }
}

TEST(NonMaxSuppression, GradientDirectionChoosesTheInterpolatedNeighbours) {
  // Centre (2, 2) of a 5 x 5 plane pair; one neighbour gets magnitude Level
  // (as a gradient in x); the centre survives unless an interpolation reaches f.
  struct TCase {
    std::string Name;
    double Gx, Gy;
    int32_t Nx, Ny;
    double Level;
    bool Survives;
  };
  // The neighbour's magnitude is planted as a gx value at (Nx, Ny), so it equals Level exactly.
  const std::vector<TCase> cases = {
      // gx = gy > 0: r = 1, only the diagonals (x+1, y+1) and (x-1, y-1) count
      {"same sign, (x+1,y+1) equal", 1, 1, 3, 3, std::sqrt(2.0), false},
      {"same sign, (x-1,y-1) higher", 1, 1, 1, 1, 5, false},
      {"same sign, (x-1,y+1) ignored", 1, 1, 1, 3, 5, true},
      {"same sign, (x+1,y-1) ignored", 1, 1, 3, 1, 5, true},
      {"same sign, straight ignored", 1, 1, 2, 3, 5, true},
      // gx = -gy: the other diagonal pair
      {"opposite sign, (x-1,y+1) higher", 1, -1, 1, 3, 5, false},
      {"opposite sign, (x+1,y-1) higher", -1, 1, 3, 1, 5, false},
      {"opposite sign, (x+1,y+1) ignored", 1, -1, 3, 3, 5, true},
      // gx = 2, gy = 1: r = 0.5 between (x-1, y) and (x-1, y-1); f = sqrt(5)
      {"interpolated above f", 2, 1, 1, 1, 4.5, false},
      {"interpolated below f", 2, 1, 1, 1, 4.4, true},
      {"interpolated, far diagonal ignored", 2, 1, 1, 3, 4.5, true},
      // gy dominant, gx = 1, gy = 2: r = 0.5 between (x, y+1) and (x+1, y+1)
      {"y dominant above f", 1, 2, 3, 3, 4.5, false},
      {"y dominant below f", 1, 2, 3, 3, 4.4, true},
      // one gradient zero: the product is not positive
      {"gx zero, straight below", 0, 2, 2, 3, 1.9, true},
      {"gx zero, straight equal", 0, 2, 2, 3, 2, false},
  };
  for (const TCase& c : cases) {
    TPlanes planes(5, 5);
    planes.Gx[2][2] = c.Gx;
    planes.Gy[2][2] = c.Gy;
    planes.Gx[c.Nx][c.Ny] = c.Level;
    CTImage mag = MakeImage(5, 5);
    NonMaxSuppression(planes.Gy, planes.Gx, mag);
    EXPECT_EQ(mag.Data[2][2] != 0, c.Survives) << c.Name;
  }
}

TEST(NonMaxSuppression, OnlyTheInteriorIsWritten) {
  struct TCase {
    int32_t Width, Height;
  };
  // Any extent with no interior, meaning width or height below 3 including zero, must leave every
  // pixel as it was filled; the plain scan visits nothing there either.
  const TCase cases[] = {{3, 3}, {4, 3}, {3, 6}, {2, 5}, {5, 2}, {1, 1}, {0, 0}, {0, 4}, {4, 0}};
  for (const TCase& c : cases) {
    TPlanes planes(c.Width, c.Height);
    for (int32_t x = 0; x < c.Width; ++x)
      for (int32_t y = 0; y < c.Height; ++y) planes.Gx[x][y] = (x * 7 + y * 3) % 5;
    CTImage mag = MakeImage(c.Width, c.Height, 33);
    CTImage plain = MakeImage(c.Width, c.Height, 33);
    NonMaxSuppression(planes.Gy, planes.Gx, mag);
    PlainNonMaxSuppression(planes.Gy, planes.Gx, plain);
    EXPECT_TRUE(SamePixels(mag, plain)) << c.Width << " x " << c.Height;
    for (int32_t x = 0; x < c.Width; ++x)
      for (int32_t y = 0; y < c.Height; ++y)
        if (x == 0 || y == 0 || x == c.Width - 1 || y == c.Height - 1) {
          EXPECT_EQ(mag.Data[x][y], 33);
        }
  }
  // 3 x 3: (1, 1) is the only pixel computed
  TPlanes planes(3, 3);
  planes.Gx[1][1] = 2;
  CTImage mag = MakeImage(3, 3, 33);
  NonMaxSuppression(planes.Gy, planes.Gx, mag);
  for (int32_t x = 0; x < 3; ++x)
    for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(mag.Data[x][y], x == 1 && y == 1 ? 40 : 33);
}

TEST(NonMaxSuppression, MatchesThePlainScanOnRandomPlanes) {
  // Continuous values, small integers (ties, equal |gx| and |gy|, zeros) and
  // values around the 0.01 cut-off.
  struct TCase {
    std::string Name;
    int32_t Width, Height;
    std::function<double(std::mt19937&)> Value;
  };
  const std::vector<TCase> cases = {
      {"continuous", 61, 47, [](std::mt19937& r) { return std::normal_distribution<double>(0, 3)(r); }},
      {"small integers", 53, 59, [](std::mt19937& r) { return static_cast<double>(static_cast<int>(r() % 5) - 2); }},
      {"near cut-off", 40, 40,
       [](std::mt19937& r) { return std::uniform_real_distribution<double>(-0.015, 0.015)(r); }},
      {"large", 33, 29, [](std::mt19937& r) { return std::uniform_real_distribution<double>(-40, 40)(r); }},
  };
  for (const TCase& c : cases) {
    // Reseeded per case, so both scans read the same reproducible planes.
    std::mt19937 rng(12345);
    TPlanes planes(c.Width, c.Height);
    for (int32_t x = 0; x < c.Width; ++x)
      for (int32_t y = 0; y < c.Height; ++y) {
        planes.Gx[x][y] = c.Value(rng);
        planes.Gy[x][y] = c.Value(rng);
      }
    CTImage fast = MakeImage(c.Width, c.Height, 200);
    CTImage plain = MakeImage(c.Width, c.Height, 200);
    NonMaxSuppression(planes.Gy, planes.Gx, fast);
    PlainNonMaxSuppression(planes.Gy, planes.Gx, plain);
    EXPECT_TRUE(SamePixels(fast, plain)) << c.Name;
    int survivors = 0;
    // Counting interior survivors keeps a case from passing unnoticed when both scans write
    // nothing but zeros.
    for (int32_t x = 1; x < c.Width - 1; ++x)
      for (int32_t y = 1; y < c.Height - 1; ++y) survivors += fast.Data[x][y] != 0;
    // Near the cut-off 20 * f rounds to 0, so survivors are invisible there.
    if (c.Name != "near cut-off") {
      // Within ±0.015 per component, f is at most about 0.0212, so 20 f is about 0.42 and always
      // rounds to 0.
      EXPECT_GT(survivors, 0) << c.Name;
    }
  }
}

TEST(NonMaxSuppression, RejectsPlanesOfOtherExtents) {
  TPlanes planes(5, 4);
  TPlanes other(4, 5);
  CTImage mag = MakeImage(5, 4);
  // A plane with swapped extents, or an image whose Width disagrees with its Data, is expected to
  // throw std::invalid_argument.
  EXPECT_THROW(NonMaxSuppression(other.Gy, planes.Gx, mag), std::invalid_argument);
  EXPECT_THROW(NonMaxSuppression(planes.Gy, other.Gx, mag), std::invalid_argument);
  CTImage inconsistent = MakeImage(5, 4);
  inconsistent.Width = 6;
  EXPECT_THROW(NonMaxSuppression(planes.Gy, planes.Gx, inconsistent), std::invalid_argument);
}

// ---------------------------------------------------------------------------
// Automatic thresholds

TEST(AutoThresholds, SeedFromTheTopTargetPixelsFollowFromTheLowestValue) {
  struct TCase {
    std::string Name;
    CTImage Image;
    int32_t Seed, Follow;  // expected; follow enters as 60
  };
  // A 20 x 20 image of low whose first highColumns columns are set to high, 20 pixels per column.
  auto twoValues = [](uint8_t high, int highColumns, uint8_t low) {
    CTImage image = MakeImage(20, 20, low);  // target 18
    for (int32_t x = 0; x < highColumns; ++x)
      for (int32_t y = 0; y < 20; ++y) image.Data[x][y] = high;
    return image;
  };
  auto wide = [](int count50, bool one40) {
    // A 200 x 100 zero image with count50 pixels of 50. Since count50 stays below 200, all of them
    // lie in row 0.
    CTImage image = MakeImage(200, 100);  // target 180
    for (int i = 0; i < count50; ++i) image.Data[i % 200][i / 200] = 50;
    if (one40) image.Data[199][99] = 40;
    return image;
  };
  std::vector<TCase> cases;
  // The seed is expected to be the highest value that at least the target number of pixels reach.
  // With no non-zero value, as here, follow keeps its 60.
  cases.push_back({"all zero", MakeImage(20, 20), 0, 60});
  cases.push_back({"all 10", MakeImage(20, 20, 10), 10, 10});
  // The expected follows fit the midpoint of the lowest value and the seed, rounded half to even:
  // (6 + 9) / 2 = 7.5 gives 8, and (5 + 8) / 2 = 6.5 gives 6.
  cases.push_back({"6 and 9", twoValues(9, 1, 6), 9, 8});   // Round(7.5)
  cases.push_back({"5 and 8", twoValues(8, 1, 5), 8, 6});   // Round(6.5)
  // Three pixels of 9 fall short of the target, so the seed drops to 6, which all ten pixels
  // reach.
  cases.push_back({"9 below target", ImageFromRows({{9, 9, 9, 6, 6, 6, 6, 6, 6, 6}}), 6, 6});
  cases.push_back({"zero present keeps follow", twoValues(9, 1, 0), 9, 60});
  // 180 pixels of 50 exactly meet the target. With 179 the extra 40 lifts the count at 40 to 180;
  // without it only 0 gathers enough pixels.
  cases.push_back({"200 x 100, 180 pixels", wide(180, false), 50, 60});
  cases.push_back({"200 x 100, 179 pixels and a 40", wide(179, true), 40, 60});
  cases.push_back({"200 x 100, 179 pixels", wide(179, false), 0, 60});
  // max 5: target Round(4.5) = 4; values 1..5 -> four pixels reach 2
  cases.push_back({"target 4", ImageFromRows({{1, 2, 3, 4, 5}}), 2, 2});
  cases.push_back({"target 4, column", ImageFromRows({{5}, {4}, {3}, {2}, {1}}), 2, 2});
  // max 15: target Round(13.5) = 14; values 1..15 -> fourteen pixels reach 2
  cases.push_back({"target 14", ImageFromRows({{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}), 2, 2});
  cases.push_back({"saturated", MakeImage(10, 10, 255), 255, 255});
  cases.push_back({"single pixel", MakeImage(1, 1, 7), 7, 7});
  for (const TCase& c : cases) {
    // seed enters as -5 and is always replaced; follow enters as 60.
    int32_t seed = -5, follow = 60;
    AutoThresholds(c.Image, seed, follow);
    EXPECT_EQ(seed, c.Seed) << c.Name;
    EXPECT_EQ(follow, c.Follow) << c.Name;
  }
}

TEST(AutoThresholds, ImageWithoutPixelsLeavesFollowAlone) {
  // Target 0 is met at once (seed 255); a target above the empty histogram
  // runs the seed down to -1. The search for a lowest value stops after 255.
  struct TCase {
    int32_t Width, Height, Seed;
  };
  const TCase cases[] = {{0, 0, 255}, {0, 7, -1}, {7, 0, -1}};
  for (const TCase& c : cases) {
    int32_t seed = 1, follow = 60;
    AutoThresholds(MakeImage(c.Width, c.Height), seed, follow);
    EXPECT_EQ(seed, c.Seed) << c.Width << " x " << c.Height;
    EXPECT_EQ(follow, 60) << c.Width << " x " << c.Height;
  }
}

// ---------------------------------------------------------------------------
// Hysteresis

TEST(Hysteresis, SeedsGrowThroughFollowPixels) {
  struct TCase {
    std::string Name;
    int32_t Seed, Follow;
    std::vector<std::vector<int>> Magnitudes;
    std::vector<std::vector<int>> Expected;  // 1 = 255
  };
  const std::vector<TCase> cases = {
      {"chain 120-70-40 and a lone 70",
       100,
       50,
       {{0, 0, 0, 0, 0, 0},  //
        {0, 120, 70, 40, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 70, 0}},
       {{0, 0, 0, 0, 0, 0},  //
        {0, 1, 1, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0}}},
      {"diagonal steps connect",
       100,
       50,
       {{100, 0, 0, 0, 0},  //
        {0, 60, 0, 0, 0},
        {0, 0, 60, 0, 60},
        {0, 0, 0, 40, 0}},
       {{1, 0, 0, 0, 0},  //
        {0, 1, 0, 0, 0},
        {0, 0, 1, 0, 0},
        {0, 0, 0, 0, 0}}},
      // the automatic seed would be 50 here
      {"seed equal to follow used as given",
       49,
       49,
       {{50, 49, 0, 255},  //
        {0, 0, 0, 0},
        {49, 0, 50, 48}},
       {{1, 1, 0, 1},  //
        {0, 0, 0, 0},
        {1, 0, 1, 0}}},
      {"the frame takes part",
       200,
       10,
       {{200, 10, 10, 10},  //
        {0, 0, 0, 10},
        {0, 0, 0, 10},
        {10, 10, 10, 10}},
       {{1, 1, 1, 1},  //
        {0, 0, 0, 1},
        {0, 0, 0, 1},
        {1, 1, 1, 1}}},
  };
  for (const TCase& c : cases) {
    const CTImage mags = ImageFromRows(c.Magnitudes);
    // Pre-filled with 7, so every pixel must be rewritten to 0 or 255.
    CTImage edges = MakeImage(mags.Width, mags.Height, 7);
    Hysteresis(c.Seed, c.Follow, edges, mags);
    for (int32_t y = 0; y < mags.Height; ++y)
      for (int32_t x = 0; x < mags.Width; ++x)
        EXPECT_EQ(edges.Data[x][y], c.Expected[y][x] ? 255 : 0) << c.Name << " at " << x << ", " << y;
  }
}

TEST(Hysteresis, AutomaticSeedWhenSeedBelowFollow) {
  // 20 x 20, target 18; zeros keep follow at 60.
  struct TCase {
    std::string Name;
    uint8_t Line, Beside;  // a line of 18 pixels in row 5, a pixel beside its end
    bool BesideMarked;
  };
  const TCase cases[] = {
      {"seed 40 below follow: exactly the pixels >= 40", 40, 39, false},
      {"seed 40, a 60 beside is itself a seed", 40, 60, true},
      {"seed 200 grows through 60", 200, 60, true},
      {"seed 200 stops at 59", 200, 59, false},
  };
  // Hysteresis(1, 60) takes the automatic branch. The 18 line pixels meet the target of 18, so the
  // seed becomes Line, and the zeros keep follow at 60. The beside pixel touches the line's end
  // (18, 5) diagonally.
  for (const TCase& c : cases) {
    CTImage mags = MakeImage(20, 20);
    for (int32_t x = 1; x <= 18; ++x) mags.Data[x][5] = c.Line;
    mags.Data[19][6] = c.Beside;
    mags.Data[10][15] = 30;  // below the level and far away
    CTImage edges = MakeImage(20, 20);
    Hysteresis(1, 60, edges, mags);
    for (int32_t x = 1; x <= 18; ++x) EXPECT_EQ(edges.Data[x][5], 255) << c.Name;
    EXPECT_EQ(edges.Data[19][6], c.BesideMarked ? 255 : 0) << c.Name;
    EXPECT_EQ(edges.Data[10][15], 0) << c.Name;
    EXPECT_EQ(edges.Data[0][0], 0) << c.Name;
  }
}

// Every pixel is 0, so the target is met at 0. A seed of 0 makes every pixel a seed, and all
// become 255.
TEST(Hysteresis, AllZeroMagnitudesBecomeAllEdge) {
  const CTImage mags = MakeImage(30, 20);
  CTImage edges = MakeImage(30, 20);
  Hysteresis(1, 60, edges, mags);
  EXPECT_TRUE(SamePixels(edges, MakeImage(30, 20, 255)));
}

TEST(Hysteresis, MatchesTheRecursiveTracerOnRandomImages) {
  std::mt19937 rng(99);
  struct TCase {
    int32_t Seed, Follow;
  };
  // Given with seed above, equal to and (automatic) below follow.
  const TCase thresholds[] = {{100, 50}, {200, 20}, {60, 60}, {1, 60},   {0, 256},
                              {300, 10}, {-4, -9},  {255, 0}, {61, 60}, {101, 99}};
  for (int round = 0; round < 6; ++round) {
    // The image size changes every round.
    const CTImage mags = RandomMagnitudes(rng, 31 + round * 3, 23 + round);
    for (const TCase& t : thresholds) {
      CTImage fast = MakeImage(mags.Width, mags.Height, 3);
      CTImage plain = MakeImage(mags.Width, mags.Height, 3);
      Hysteresis(t.Seed, t.Follow, fast, mags);
      RecursiveHysteresis(t.Seed, t.Follow, plain, mags);
      EXPECT_TRUE(SamePixels(fast, plain)) << round << ": " << t.Seed << ", " << t.Follow;
    }
  }
}

TEST(Hysteresis, RejectsImagesOfDifferentExtentsAndToleratesEmptyOnes) {
  CTImage edges = MakeImage(5, 4);
  EXPECT_THROW(Hysteresis(1, 60, edges, MakeImage(4, 5)), std::invalid_argument);
  for (const auto& [w, h] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 7}, {7, 0}}) {
    CTImage empty = MakeImage(w, h);
    EXPECT_NO_THROW(Hysteresis(1, 60, empty, MakeImage(w, h)));
    EXPECT_NO_THROW(Hysteresis(100, 50, empty, MakeImage(w, h)));
  }
}

// ---------------------------------------------------------------------------
// Edge tracing

TEST(TraceEdge, MarksTheSameSetAsTheRecursion) {
  // Pre-marked pixels block the flood, the start pixel needs no level.
  std::mt19937 rng(4242);
  for (int round = 0; round < 40; ++round) {
    const CTImage mags = RandomMagnitudes(rng, 25, 19);
    CTImage start = MakeImage(25, 19);
    // Fifteen random non-zero marks act as walls, since a flood stops at any non-zero pixel. The
    // start may land on one of them, in which case nothing changes.
    for (int i = 0; i < 15; ++i) start.Data[rng() % 25][rng() % 19] = static_cast<uint8_t>(1 + rng() % 255);
    const int32_t x = static_cast<int32_t>(rng() % 25), y = static_cast<int32_t>(rng() % 19);
    // The level stays below 120.
    const int32_t level = static_cast<int32_t>(rng() % 120);
    CTImage fast = start, plain = start;
    TraceEdge(x, y, level, fast, mags);
    RecursiveTraceEdge(x, y, level, plain, mags);
    EXPECT_TRUE(SamePixels(fast, plain)) << round;
  }
}

TEST(TraceEdge, OutsideTheImageDoesNothing) {
  // Every magnitude is 100, at least the level of 50, so an in-image start would flood everything.
  // Starts just outside each edge must leave the map all 0.
  const CTImage mags = MakeImage(4, 4, 100);
  CTImage edges = MakeImage(4, 4);
  for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{-1, 0}, {0, -1}, {4, 0}, {0, 4}}) {
    TraceEdge(x, y, 50, edges, mags);
    EXPECT_TRUE(SamePixels(edges, MakeImage(4, 4))) << x << ", " << y;
  }
}

TEST(TraceEdge, AllEdgeMapOfNineMillionPixelsDoesNotExhaustTheStack) {
  // 3000 x 3000 is 9,000,000 pixels, so a single connected region would nest a recursive tracer
  // millions of calls deep.
  const int32_t size = 3000;
  const CTImage zeros = MakeImage(size, size);
  CTImage edges = MakeImage(size, size);
  Hysteresis(1, 60, edges, zeros);  // seed 0: every pixel is a seed
  EXPECT_TRUE(SamePixels(edges, MakeImage(size, size, 255)));

  // One trace floods the whole map: from the centre, and from the first
  // seed when seed is above follow.
  const CTImage full = MakeImage(size, size, 200);
  CTImage traced = MakeImage(size, size);
  // A level of 100 is below every 200, so one trace from the centre covers the map.
  TraceEdge(size / 2, size / 2, 100, traced, full);
  EXPECT_TRUE(SamePixels(traced, MakeImage(size, size, 255)));
  CTImage flooded = MakeImage(size, size);
  // With seed 100 above follow 50, the first seed's trace covers everything, and each later seed
  // finds its pixel already marked.
  Hysteresis(100, 50, flooded, full);
  EXPECT_TRUE(SamePixels(flooded, MakeImage(size, size, 255)));

  // A one-pixel serpentine: the longest possible chain.
  CTImage snake = MakeImage(size, size);
  // Even columns are filled top to bottom. Each odd column holds one connector pixel, alternately
  // at y = size - 1 and y = 0, joining columns x and x + 2 into one path. For size 3000 the last
  // connector sits in column 2999 at y = 0, the path's end.
  for (int32_t x = 0; x < size; x += 2) {
    for (int32_t y = 0; y < size; ++y) snake.Data[x][y] = 100;
    if (x + 1 < size) snake.Data[x + 1][(x / 2) % 2 == 0 ? size - 1 : 0] = 100;
  }
  CTImage snakeEdges = MakeImage(size, size);
  // The highest magnitude, 100, is below seed 200 and seed is above follow, so no pixel starts a
  // trace and the map stays 0.
  Hysteresis(200, 100, snakeEdges, snake);
  EXPECT_TRUE(SamePixels(snakeEdges, MakeImage(size, size)));  // no seed
  // A single seed at the start of the path. The trace must walk the whole serpentine at level 100,
  // so the marked count must equal the number of pixels at 100 or above, the seed included.
  snake.Data[0][0] = 200;
  Hysteresis(200, 100, snakeEdges, snake);
  int64_t marked = 0, expected = 0;
  for (int32_t x = 0; x < size; ++x)
    for (int32_t y = 0; y < size; ++y) {
      marked += snakeEdges.Data[x][y] == 255;
      expected += snake.Data[x][y] >= 100;
    }
  EXPECT_EQ(marked, expected);
}

// ---------------------------------------------------------------------------
// Vector scans against the byte by byte reference, for every compiled
// instruction set

namespace {

// Magnitude maps of the kinds a detection run meets and of the extremes.
enum class TMapKind { Zero, Thinned, Sparse, Dense, Saturated, NoZero, Diagonal };

// u is drawn before the switch on every call, so each kind uses at least one random number per
// pixel. Thinned is 70 % zeros, 29 % values 1..40 and 1 % any byte.
uint8_t MapValue(TMapKind kind, std::mt19937& rng, int32_t x, int32_t y) {
  const uint32_t u = rng() % 1000;
  switch (kind) {
    case TMapKind::Zero: return 0;
    // mostly 0, many small values, a few strong ridges
    case TMapKind::Thinned: return static_cast<uint8_t>(u < 700 ? 0 : u < 990 ? 1 + rng() % 40 : rng() % 256);
    case TMapKind::Sparse: return static_cast<uint8_t>(u < 995 ? 0 : 1 + rng() % 255);
    case TMapKind::Dense: return static_cast<uint8_t>(rng() % 256);
    case TMapKind::Saturated: return static_cast<uint8_t>(u < 900 ? 255 : rng() % 256);
    case TMapKind::NoZero: return static_cast<uint8_t>(1 + rng() % 255);
    // one byte per column, at every row position in turn
    default: return static_cast<uint8_t>(y == x % 97 ? 200 + x % 56 : 0);
  }
}

// Counts every tick's weight, so that the fast stage is seen to report the
// same work as the plain one.
class TTickCounter : public TRunObserver {
 public:
  TTickCounter() : TRunObserver(1) {}
  // Each call adds one, so Ticks can be compared between the plain and the fast hysteresis run on
  // the same input.
  void ProcessMessages() override { ++Ticks; }
  int64_t Ticks = 0;
};

}  // namespace

TEST(EdgeScan, SeedsFoundAndMarkedExactlyAsTheByteLoopsForEverySeed) {
  // Heights around every vector width and block of four vectors
  std::mt19937 rng(31);
  // 700 bytes with about a quarter non-zero. The first byte is forced to 255 and the last to 1, so
  // the ends are selected at the highest and lowest seeds.
  std::vector<uint8_t> column(700);
  for (uint8_t& b : column) b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 256 : 0);
  column[0] = 255;
  column[699] = 1;
  ForEachSimdTarget([&] {
    for (const int32_t height : {0, 1, 15, 16, 17, 63, 64, 65, 255, 256, 257, 700})
      for (int32_t seed = -1; seed <= 256; ++seed) {
        std::vector<int32_t> expected;
        for (int32_t y = 0; y < height; ++y)
          if (column[y] >= seed) expected.push_back(y);
        // One spare slot filled with -7. The returned count trims rows to the written entries
        // before they are compared with the byte loop's list.
        std::vector<int32_t> rows(static_cast<size_t>(height) + 1, -7);
        const int32_t count = FindSeeds(column.data(), height, seed, rows.data());
        rows.resize(static_cast<size_t>(count));
        ASSERT_EQ(rows, expected) << "height " << height << ", seed " << seed;

        // marks[height] holds 7 as a guard, checked below.
        std::vector<uint8_t> marks(static_cast<size_t>(height) + 1, 7);
        MarkSeeds(column.data(), height, seed, marks.data());
        for (int32_t y = 0; y < height; ++y)
          ASSERT_EQ(marks[y], column[y] >= seed ? 255 : 0) << "height " << height << ", seed " << seed << ", y " << y;
        ASSERT_EQ(marks[height], 7) << "written past the column";
      }
  });
}

TEST(EdgeScan, FastThresholdsAndEdgeMapsEqualThePlainStagesBitForBit) {
  struct TSize {
    int32_t Width, Height;
  };
  // The sizes include a single row, single columns and odd extents.
  const TSize sizes[] = {{1, 1}, {1, 37}, {45, 1}, {3, 300}, {65, 129}, {1001, 999}};
  const TMapKind kinds[] = {TMapKind::Zero,      TMapKind::Thinned, TMapKind::Sparse,  TMapKind::Dense,
                            TMapKind::Saturated, TMapKind::NoZero,  TMapKind::Diagonal};
  struct TThresholds {
    int32_t Seed, Follow;
  };
  // Tracing (seed above follow), seeds only (equal) and automatic (below)
  const TThresholds thresholds[] = {{0, -1}, {1, 0},     {254, 100}, {255, 254}, {255, 1}, {1, 60},
                                    {0, 60}, {100, 100}, {255, 255}, {300, 10},  {-3, -3}};
  // A margin of 200 leaves no pixels inside for every size but 1001 x 999.
  const int32_t margins[] = {0, 1, 3, 200};
  std::mt19937 rng(2027);
  for (const TSize& size : sizes)
    for (const TMapKind kind : kinds) {
      const std::string name = std::to_string(size.Width) + " x " + std::to_string(size.Height) + ", kind " +
                               std::to_string(static_cast<int>(kind));
      CTImage mags = MakeImage(size.Width, size.Height);
      for (int32_t x = 0; x < size.Width; ++x)
        for (int32_t y = 0; y < size.Height; ++y) mags.Data[x][y] = MapValue(kind, rng, x, y);

      // The histograms the thresholds come from, inside every margin
      std::vector<std::vector<int64_t>> plainCounts;
      for (const int32_t margin : margins) {
        std::vector<int64_t> counter(256, 0);
        for (int32_t x = margin; x < size.Width - margin; ++x)
          for (int32_t y = margin; y < size.Height - margin; ++y) ++counter[mags.Data[x][y]];
        plainCounts.push_back(counter);
      }
      // The plain results are computed once, before ForEachSimdTarget, and every target's run is
      // compared with them.
      int32_t plainSeed = 1, plainFollow = 60;
      PlainAutoThresholds(mags, plainSeed, plainFollow);

      std::vector<CTImage> plainEdges;
      std::vector<int64_t> plainTicks;
      for (const TThresholds& t : thresholds) {
        CTImage edges = MakeImage(size.Width, size.Height, 9);
        TTickCounter ticks;
        PlainHysteresis(t.Seed, t.Follow, edges, mags, ticks);
        plainEdges.push_back(edges);
        plainTicks.push_back(ticks.Ticks);
      }

      ForEachSimdTarget([&] {
        for (size_t m = 0; m < std::size(margins); ++m) {
          // Pre-filled with 5 and reduced by 5 afterwards, so CountMagnitudes must add to the
          // counts it is given rather than overwrite them.
          std::vector<int64_t> counter(256, 5);
          CountMagnitudes(mags, margins[m], counter.data());
          for (int64_t& c : counter) c -= 5;
          ASSERT_EQ(counter, plainCounts[m]) << name << ", margin " << margins[m];
        }
        int32_t seed = 1, follow = 60;
        AutoThresholds(mags, seed, follow);
        ASSERT_EQ(seed, plainSeed) << name;
        ASSERT_EQ(follow, plainFollow) << name;

        for (size_t i = 0; i < std::size(thresholds); ++i) {
          CTImage edges = MakeImage(size.Width, size.Height, 9);
          TTickCounter ticks;
          Hysteresis(thresholds[i].Seed, thresholds[i].Follow, edges, mags, ticks);
          ASSERT_TRUE(SamePixels(edges, plainEdges[i]))
              << name << ", seed " << thresholds[i].Seed << ", follow " << thresholds[i].Follow;
          // Equal tick counts show the fast stage reports the same amount of work as the plain
          // one.
          ASSERT_EQ(ticks.Ticks, plainTicks[i]) << name << ", seed " << thresholds[i].Seed;
        }
      });
    }
}
