// Sobel gradients and centre votes: worked examples, the plain mask-table and
// per-step-division versions as references, progress and message counts, and
// the whole chain of kernel stages on pictures too small to have an interior.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "KernelFixture.h"
#include "imaging/Vision.h"
#include "platform/Raster.h"
#include "reference/Labelling.h"
#include "reference/Voting.h"

namespace {


template <typename F>
CVisionKernel GreyKernel(int32_t width, int32_t height, F grey) {
  CVisionKernel k = BlankKernel(width, height);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) k.SetGrey(x, y, grey(x, y));
  return k;
}

// Counts what a run reports; hands over to ProcessMessages every Interval ticks.
class TCountingObserver : public TRunObserver {
 public:
  explicit TCountingObserver(int32_t interval = 1) : TRunObserver(interval) {}
  void ProcessMessages() override { ++Messages; }
  void SetProgressMax(int max) override {
    Max = max;
    ++MaxCalls;
  }
  void StepProgress() override { ++Steps; }
  int Max = -1, MaxCalls = 0, Steps = 0;
  int64_t Messages = 0;
};

// The mask table, products subtracted one by one as doubles.
void PlainGradients(const CVisionKernel& k, float_matrix& gx, float_matrix& gy) {
  const int maskX[3][3] = {{1, 2, 1}, {0, 0, 0}, {-1, -2, -1}};
  const int maskY[3][3] = {{1, 0, -1}, {2, 0, -2}, {1, 0, -1}};
  gx.SetLength(k.Width, k.Height);
  gy.SetLength(k.Width, k.Height);
  for (int32_t x = 1; x <= k.Width - 2; ++x)
    for (int32_t y = 1; y <= k.Height - 2; ++y) {
      gx[x][y] = 0;
      gy[x][y] = 0;
      for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) {
          const int g = k.GetGrey(x + i, y + j);
          gx[x][y] = gx[x][y] - g * maskX[i + 1][j + 1];
          gy[x][y] = gy[x][y] - g * maskY[i + 1][j + 1];
        }
    }
}

// Magnitude per pixel, the division per step, integer range checks.
std::vector<int32_t> PlainVotes(int32_t width, int32_t height, const float_matrix& gx,
                                const float_matrix& gy) {
  std::vector<int32_t> accu(size_t(width) * height, 0);
  for (int32_t x = 0; x < width; ++x)
    for (int32_t y = 0; y < height; ++y) {
      const double m = std::sqrt(gx[x][y] * gx[x][y] + gy[x][y] * gy[x][y]);
      if (!(m > 200)) continue;
      for (int32_t t = 0; t <= 20; ++t) {
        const int32_t cx = static_cast<int32_t>(std::nearbyint(gx[x][y] / m * t + x));
        const int32_t cy = static_cast<int32_t>(std::nearbyint(gy[x][y] / m * t + y));
        if (cx > 1 && cx < width - 1 && cy > 1 && cy < height - 1) ++accu[size_t(cx) * height + cy];
      }
    }
  return accu;
}

std::vector<int32_t> AccuOf(const CVisionKernel& k) {
  return std::vector<int32_t>(k.AccuPlane(), k.AccuPlane() + size_t(k.Width) * k.Height);
}

}  // namespace

// --- Gradients ------------------------------------------------------------------------

TEST(Gradients, MatchTheMaskTableAndLeaveTheFrameZero) {
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const auto& [w, h] : {std::pair{9, 7}, std::pair{13, 11}, std::pair{3, 3},
                             std::pair{3, 20}, std::pair{25, 4}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const CVisionKernel k = GreyKernel(w, h, [&](int32_t, int32_t) { return byte(random); });
    float_matrix gx, gy, px, py;
    TSilentObserver silent;
    ComputeGradients(k, gx, gy, silent);
    PlainGradients(k, px, py);
    ASSERT_EQ(gx.Width(), w);
    ASSERT_EQ(gy.Height(), h);
    for (int32_t x = 0; x < w; ++x)
      for (int32_t y = 0; y < h; ++y) {
        ASSERT_EQ(gx[x][y], px[x][y]) << x << "," << y;
        ASSERT_EQ(gy[x][y], py[x][y]) << x << "," << y;
        ASSERT_FALSE(std::signbit(gx[x][y]) && gx[x][y] == 0) << "negative zero";
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
          ASSERT_EQ(gx[x][y], 0.0);
          ASSERT_EQ(gy[x][y], 0.0);
        }
      }
  }
}

TEST(Gradients, PointTowardTheBrighterSide) {
  struct TCase {
    const char* Name;
    int (*Grey)(int32_t x, int32_t y);
    double Gx, Gy;  // at (2, 2)
  };
  const TCase cases[] = {
      {"brighter to the right", [](int32_t x, int32_t) { return x >= 3 ? 255 : 0; }, 1020, 0},
      {"brighter to the left", [](int32_t x, int32_t) { return x <= 1 ? 255 : 0; }, -1020, 0},
      {"brighter downward", [](int32_t, int32_t y) { return y >= 3 ? 255 : 0; }, 0, 1020},
      {"brighter upward", [](int32_t, int32_t y) { return y <= 1 ? 10 : 0; }, 0, -40},
      {"bright corner below right", [](int32_t x, int32_t y) { return x == 3 && y == 3 ? 8 : 0; },
       8, 8},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const CVisionKernel k = GreyKernel(5, 5, c.Grey);
    float_matrix gx, gy;
    TSilentObserver silent;
    ComputeGradients(k, gx, gy, silent);
    EXPECT_EQ(gx[2][2], c.Gx);
    EXPECT_EQ(gy[2][2], c.Gy);
  }
}

// --- Votes -----------------------------------------------------------------------------

TEST(Voting, StepEdgeAndItsMirror) {
  struct TCase {
    const char* Name;
    bool BrightRight;
    std::vector<std::pair<int32_t, int32_t>> Votes;  // (x, count) on every row 2..8
  };
  std::vector<std::pair<int32_t, int32_t>> right{{4, 1}, {25, 1}};
  for (int32_t x = 5; x <= 24; ++x) right.push_back({x, 2});
  const TCase cases[] = {
      {"bright for x >= 5", true, right},
      {"bright for x <= 4", false, {{2, 2}, {3, 2}, {4, 2}, {5, 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    CVisionKernel k = GreyKernel(40, 10, [&](int32_t x, int32_t) {
      return (x >= 5) == c.BrightRight ? 255 : 0;
    });
    float_matrix gx, gy;
    TSilentObserver silent;
    ComputeGradients(k, gx, gy, silent);
    for (int32_t x = 0; x < 40; ++x)
      for (int32_t y = 0; y < 10; ++y) {
        const bool edge = (x == 4 || x == 5) && y >= 1 && y <= 8;
        ASSERT_EQ(gx[x][y], edge ? (c.BrightRight ? 1020 : -1020) : 0) << x << "," << y;
        ASSERT_EQ(gy[x][y], 0) << x << "," << y;
      }
    k.SetAccu(20, 5, 1234);  // earlier contents are cleared
    VoteCentres(k, gx, gy, silent);
    std::vector<int32_t> expected(40 * 10, 0);
    for (int32_t y = 2; y <= 8; ++y)
      for (const auto& [x, count] : c.Votes) expected[x * 10 + y] = count;
    EXPECT_EQ(AccuOf(k), expected);
  }
}

TEST(Voting, MagnitudeMustExceed200) {
  struct TCase {
    double Gx, Gy;
    std::vector<std::pair<int32_t, int32_t>> Cells;  // cells with one vote each
  };
  auto run = [](int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    for (int32_t x = x0; x <= x1; ++x)
      for (int32_t y = y0; y <= y1; ++y) cells.push_back({x, y});
    return cells;
  };
  const TCase cases[] = {
      {200, 0, {}},
      {200, 1, run(10, 30, 10, 10)},
      {0, -200, {}},
      {0, -201, run(10, 10, 2, 10)},  // cells above row 2 are dropped
      {-120, 160, {}},                // exactly 200 again
      {-120, 161, {{10, 10}, {9, 11}, {9, 12}, {8, 12}, {8, 13}, {7, 14}, {6, 15}, {6, 16},
                   {5, 16}, {5, 17}, {4, 18}, {3, 19}, {3, 20}, {2, 20}, {2, 21}}},  // x < 2 dropped
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Gx) + ", " + std::to_string(c.Gy));
    CVisionKernel k = BlankKernel(40, 40);
    float_matrix gx, gy;
    gx.SetLength(40, 40);
    gy.SetLength(40, 40);
    gx[10][10] = c.Gx;
    gy[10][10] = c.Gy;
    TSilentObserver silent;
    VoteCentres(k, gx, gy, silent);
    std::vector<int32_t> expected(40 * 40, 0);
    for (const auto& [x, y] : c.Cells) expected[x * 40 + y] = 1;
    EXPECT_EQ(AccuOf(k), expected);
    EXPECT_EQ(AccuOf(k), PlainVotes(40, 40, gx, gy));
  }
}

TEST(Voting, HalfwayPositionsGoToTheEvenCell) {
  // 150 / sqrt(150^2 + (150 sqrt 3)^2) is exactly 0.5 in double, so every odd
  // step lands halfway between two columns.
  float_matrix gx, gy;
  gx.SetLength(40, 40);
  gy.SetLength(40, 40);
  gx[10][10] = 150.0;
  gy[10][10] = 150.0 * std::sqrt(3.0);
  ASSERT_EQ(gx[10][10] / std::sqrt(gx[10][10] * gx[10][10] + gy[10][10] * gy[10][10]), 0.5);
  CVisionKernel k = BlankKernel(40, 40);
  TSilentObserver silent;
  VoteCentres(k, gx, gy, silent);
  // Column 10 + t/2 rounded half to even, for t = 0..20.
  const int32_t expected[] = {2, 1, 3, 1, 3, 1, 3, 1, 3, 1, 2};
  for (int32_t x = 0; x < 40; ++x) {
    int32_t votes = 0;
    for (int32_t y = 0; y < 40; ++y) votes += k.GetAccu(x, y);
    EXPECT_EQ(votes, x >= 10 && x <= 20 ? expected[x - 10] : 0) << "column " << x;
  }
}

TEST(Voting, MatchesThePlainVersion) {
  std::mt19937 random(99);
  for (const auto& [w, h] : {std::pair{30, 30}, std::pair{57, 23}, std::pair{5, 60},
                             std::pair{64, 64}})
    for (int trial = 0; trial < 8; ++trial) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " trial " +
                   std::to_string(trial));
      float_matrix gx, gy;
      gx.SetLength(w, h);
      gy.SetLength(w, h);
      std::uniform_int_distribution<int> whole(-1020, 1020), kind(0, 3);
      std::uniform_real_distribution<double> angle(-M_PI, M_PI);
      for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) {
          switch (kind(random)) {
            case 0:  // Sobel-like integers
              gx[x][y] = whole(random);
              gy[x][y] = whole(random);
              break;
            case 1: {  // near the magnitude threshold, all directions
              const double a = angle(random), m = 199.5 + (whole(random) % 3) * 0.5;
              gx[x][y] = std::round(m * std::cos(a));
              gy[x][y] = std::round(m * std::sin(a));
              break;
            }
            case 2:  // fractional, as after scaling
              gx[x][y] = whole(random) / 7.0;
              gy[x][y] = whole(random) / 3.0;
              break;
            default:
              break;
          }
        }
      CVisionKernel k = BlankKernel(w, h);
      TSilentObserver silent;
      VoteCentres(k, gx, gy, silent);
      ASSERT_EQ(AccuOf(k), PlainVotes(w, h, gx, gy));
    }
}

TEST(Voting, NonFiniteGradientsCastNoStrayVotes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [gxv, gyv] : {std::pair{nan, 0.0}, std::pair{inf, 0.0},
                                 std::pair{-inf, inf}, std::pair{nan, 500.0}}) {
    CVisionKernel k = BlankKernel(20, 20);
    float_matrix gx, gy;
    gx.SetLength(20, 20);
    gy.SetLength(20, 20);
    gx[10][10] = gxv;
    gy[10][10] = gyv;
    TSilentObserver silent;
    VoteCentres(k, gx, gy, silent);
    EXPECT_EQ(AccuOf(k), std::vector<int32_t>(400, 0)) << gxv << ", " << gyv;
  }
}

TEST(Voting, GradientPlanesOfAnotherSizeAreRejected) {
  CVisionKernel k = BlankKernel(10, 8);
  float_matrix gx, gy;
  gx.SetLength(10, 8);
  gy.SetLength(8, 10);
  TSilentObserver silent;
  EXPECT_THROW(VoteCentres(k, gx, gy, silent), std::invalid_argument);
}

// --- Progress and messages -------------------------------------------------------------

TEST(VotingProgress, StepsPerColumnAndMessagesPerInteriorPixel) {
  struct TCase {
    int32_t Width, Height, Interval;
  };
  const TCase cases[] = {{40, 10, 1}, {40, 10, 7}, {2, 5, 1}, {5, 2, 1},
                         {1, 1, 1},   {0, 0, 1},   {3, 3, 1}, {300, 200, 1000}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Width) + "x" + std::to_string(c.Height) + " every " +
                 std::to_string(c.Interval));
    CVisionKernel k = BlankKernel(c.Width, c.Height);
    TCountingObserver observer(c.Interval);
    float_matrix gx, gy;
    ComputeGradients(k, gx, gy, observer);
    const int interiorColumns = std::max(c.Width - 2, 0);
    const int64_t interior = int64_t(interiorColumns) * std::max(c.Height - 2, 0);
    EXPECT_EQ(observer.Max, 3 * c.Width);
    EXPECT_EQ(observer.Steps, interiorColumns);
    EXPECT_EQ(observer.Messages, interior / c.Interval);
    VoteCentres(k, gx, gy, observer);
    EXPECT_EQ(observer.Steps, interiorColumns + 2 * c.Width);
    if (c.Width >= 2) {
      EXPECT_EQ(observer.Steps, 3 * c.Width - 2);
    }
    EXPECT_EQ(observer.MaxCalls, 1);
    EXPECT_EQ(observer.Messages, interior / c.Interval);
  }
}

// --- The kernel stages together ----------------------------------------------------------

TEST(KernelStages, PicturesWithoutMuchInteriorPassEveryStage) {
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 2}, std::pair{6, 6},
                             std::pair{0, 5}, std::pair{5, 0}, std::pair{1, 12}, std::pair{12, 1},
                             std::pair{3, 3}, std::pair{7, 7}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TBitmap bitmap;
    bitmap.SetSize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        bitmap.Canvas().SetPixel(x, y, (x + y) % 2 ? clWhite : clBlack);
    CVisionKernel k = CVisionKernel::CreateFromBitmap(bitmap, 'r');
    float_matrix gx, gy;
    TSilentObserver silent;
    ComputeGradients(k, gx, gy, silent);
    VoteCentres(k, gx, gy, silent);
    if (w <= 2 || h <= 2) {
      EXPECT_EQ(AccuOf(k), std::vector<int32_t>(size_t(w) * h, 0));
    }
    k.ExtractPeaks(40, 20, 10);
    TBitmap accuPicture;
    k.DrawGrey('c', accuPicture);
    EXPECT_EQ(accuPicture.Width(), w);
    EXPECT_EQ(accuPicture.Height(), h);
    const int32_t n = LabelRegions(k);
    tLabelObjcts objects;
    CollectObjects(k, n, objects);
    EXPECT_EQ(objects.size(), size_t(n) + 1);
  }
}

TEST(KernelStages, BrightDiscGivesOneCentreNearItsMiddle) {
  // Disc of radius 12 around (40, 30) in a dark 80 x 60 picture, its edge
  // ramped over three pixels as a lit ball's would be.
  TBitmap bitmap;
  bitmap.SetSize(80, 60);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 80; ++x) {
      const double d = std::sqrt((x - 40) * (x - 40) + (y - 30) * (y - 30));
      const double lit = std::clamp((13.5 - d) / 3.0, 0.0, 1.0);
      bitmap.Canvas().SetPixel(x, y, TColor{uint8_t(20 + 210 * lit), 40, 40});
    }
  CVisionKernel k = CVisionKernel::CreateFromBitmap(bitmap, 'r');
  float_matrix gx, gy;
  TSilentObserver silent;
  ComputeGradients(k, gx, gy, silent);
  VoteCentres(k, gx, gy, silent);
  int32_t best = 0, bx = 0, by = 0;
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 60; ++y)
      if (k.GetAccu(x, y) > best) {
        best = k.GetAccu(x, y);
        bx = x;
        by = y;
      }
  EXPECT_GT(best, 40);
  EXPECT_EQ(bx, 40);
  EXPECT_EQ(by, 30);

  k.ExtractPeaks(40, 20, 10);
  const int32_t n = LabelRegions(k);
  tLabelObjcts objects;
  CollectObjects(k, n, objects);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(objects[1].X, 40);
  EXPECT_EQ(objects[1].Y, 30);
}
