// Compiled once per processor family by Highway (foreach_target), the best
// one chosen at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "detection/SimdVoting.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "detection/DetectionParameters.h"
#include "detection/SimdVoting.h"
#include "platform/ColumnBands.h"

HWY_BEFORE_NAMESPACE();
namespace korvella_voting {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Sobel of one interior column; left, mid and right are the grey columns
// x - 1, x and x + 1. The frame rows 0 and height - 1 get 0.
void SobelColumn(const uint8_t* left, const uint8_t* mid, const uint8_t* right, int32_t height,
                 int16_t* gx, int16_t* gy) {
  const hn::ScalableTag<int16_t> d;
  const hn::Rebind<uint8_t, decltype(d)> du8;
  const int32_t n = static_cast<int32_t>(hn::Lanes(d));
  auto at = [&](const uint8_t* column, int32_t y) { return hn::PromoteTo(d, hn::LoadU(du8, column + y)); };
  gx[0] = gy[0] = 0;
  int32_t y = 1;
  // Whole vectors while the last row read, y + n, is inside the column.
  for (; y + n <= height - 1; y += n) {
    const auto lm = at(left, y - 1), l0 = at(left, y), lp = at(left, y + 1);
    const auto rm = at(right, y - 1), r0 = at(right, y), rp = at(right, y + 1);
    const auto mm = at(mid, y - 1), mp = at(mid, y + 1);
    const auto sx = hn::Sub(hn::Add(hn::Add(rm, hn::Add(r0, r0)), rp), hn::Add(hn::Add(lm, hn::Add(l0, l0)), lp));
    const auto sy = hn::Sub(hn::Add(hn::Add(lp, hn::Add(mp, mp)), rp), hn::Add(hn::Add(lm, hn::Add(mm, mm)), rm));
    hn::StoreU(sx, d, gx + y);
    hn::StoreU(sy, d, gy + y);
  }
  for (; y <= height - 2; ++y) {
    gx[y] = static_cast<int16_t>((right[y - 1] + 2 * right[y] + right[y + 1]) -
                                 (left[y - 1] + 2 * left[y] + left[y + 1]));
    gy[y] = static_cast<int16_t>((left[y + 1] + 2 * mid[y + 1] + right[y + 1]) -
                                 (left[y - 1] + 2 * mid[y - 1] + right[y - 1]));
  }
  gx[height - 1] = gy[height - 1] = 0;
}

// Columns first .. last - 1 of the Sobel planes; each column reads the grey
// plane only, so bands of columns give the planes of one pass.
void SobelColumns(const CVisionKernel& kernel, short_matrix& gx, short_matrix& gy, int32_t first,
                  int32_t last, TRunObserver& observer) {
  const int32_t width = kernel.Width, height = kernel.Height;
  const uint8_t* grey = kernel.GreyPlane();
  const bool interior = width >= 3 && height >= 3;
  for (int32_t x = first; x < last; ++x) {
    if (!interior || x == 0 || x == width - 1) {
      std::fill_n(gx[x], height, int16_t{0});
      std::fill_n(gy[x], height, int16_t{0});
      continue;
    }
    const uint8_t* left = grey + static_cast<size_t>(x - 1) * height;
    SobelColumn(left, left + height, left + 2 * static_cast<size_t>(height), height, gx[x], gy[x]);
    observer.Tick(height - 2);
    observer.StepProgress();
  }
}

void ComputeSobelPlanes(const CVisionKernel& kernel, short_matrix& gx, short_matrix& gy,
                        TRunObserver& observer) {
  TColumnBands::Run(
      kernel.Width, kernel.Height,
      [&](int32_t first, int32_t last, TRunObserver& bandObserver) {
        SobelColumns(kernel, gx, gy, first, last, bandObserver);
      },
      observer);
  // A picture 2 pixels high still steps once per interior column.
  if (kernel.Width < 3 || kernel.Height < 3)
    for (int32_t x = 1; x <= kernel.Width - 2; ++x) observer.StepProgress();
}

// The VoteReach + 1 votes of one strong pixel: cell (Round(ux * t + x),
// Round(uy * t + y)) for t = 0..VoteReach, dropped outside VoteMargin ..
// extent - VoteMargin. The positions are compared before they become
// integers, as the plain loop does.
void CastPixelVotes(double ux, double uy, int32_t x, int32_t y, int32_t width, int32_t height,
                    int32_t* accu) {
  const hn::ScalableTag<double> d;
  const size_t n = hn::Lanes(d);
  const auto vux = hn::Set(d, ux), vuy = hn::Set(d, uy);
  const auto vx = hn::Set(d, static_cast<double>(x)), vy = hn::Set(d, static_cast<double>(y));
  const double margin = VoteMargin;
  const auto lowX = hn::Set(d, margin), highX = hn::Set(d, width - margin);
  const auto lowY = hn::Set(d, margin), highY = hn::Set(d, height - margin);
  HWY_ALIGN double cx[HWY_MAX_BYTES / sizeof(double)];
  HWY_ALIGN double cy[HWY_MAX_BYTES / sizeof(double)];
  auto t = hn::Iota(d, 0.0);
  const auto step = hn::Set(d, static_cast<double>(n));
  constexpr size_t votes = VoteReach + 1;
  for (size_t first = 0; first < votes; first += n, t = hn::Add(t, step)) {
    const auto px = hn::Round(hn::Add(hn::Mul(vux, t), vx));
    const auto py = hn::Round(hn::Add(hn::Mul(vuy, t), vy));
    const auto inside = hn::And(hn::And(hn::Ge(px, lowX), hn::Le(px, highX)),
                                hn::And(hn::Ge(py, lowY), hn::Le(py, highY)));
    // Cells outside are moved to the ignored cell -1 instead of branching.
    hn::Store(hn::IfThenElse(inside, px, hn::Set(d, -1.0)), d, cx);
    hn::Store(py, d, cy);
    const size_t count = first + n <= votes ? n : votes - first;
    for (size_t k = 0; k < count; ++k)
      if (cx[k] >= 0) ++accu[static_cast<size_t>(cx[k]) * height + static_cast<size_t>(cy[k])];
  }
}

// Votes of the pixels y0 .. y1 - 1 of one column that are strong:
// gx^2 + gy^2 > VoteMagnitude^2, in integers, exact as in the plain doubles.
void VoteRows(const int16_t* gxColumn, const int16_t* gyColumn, int32_t x, int32_t y0, int32_t y1,
              int32_t width, int32_t height, int32_t* accu) {
  for (int32_t y = y0; y < y1; ++y) {
    const int32_t ix = gxColumn[y], iy = gyColumn[y];
    const int32_t squared = ix * ix + iy * iy;
    if (squared <= VoteMagnitude * VoteMagnitude) continue;
    const double m = std::sqrt(static_cast<double>(squared));
    CastPixelVotes(ix / m, iy / m, x, y, width, height, accu);
  }
}

// Most pixels are weak: a whole vector of them is passed over when no lane
// has |gx| + |gy| > VoteMagnitude, which every strong pixel has ((|gx| + |gy|)^2 is at
// least gx^2 + gy^2).
void VoteColumns(const short_matrix& gx, const short_matrix& gy, int32_t width, int32_t height,
                 int32_t* accu, TRunObserver& observer) {
  const hn::ScalableTag<int16_t> d;
  const int32_t n = static_cast<int32_t>(hn::Lanes(d));
  const auto limit = hn::Set(d, static_cast<int16_t>(VoteMagnitude));
  for (int32_t x = 0; x < width; ++x) {
    const int16_t* gxColumn = gx[x];
    const int16_t* gyColumn = gy[x];
    int32_t y = 0;
    for (; y + n <= height; y += n) {
      const auto sum = hn::Add(hn::Abs(hn::LoadU(d, gxColumn + y)), hn::Abs(hn::LoadU(d, gyColumn + y)));
      if (!hn::AllFalse(d, hn::Gt(sum, limit))) VoteRows(gxColumn, gyColumn, x, y, y + n, width, height, accu);
    }
    VoteRows(gxColumn, gyColumn, x, y, height, width, height, accu);
    observer.Tick(height);
    observer.StepProgress();
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace korvella_voting
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace korvella_voting {
HWY_EXPORT(ComputeSobelPlanes);
HWY_EXPORT(VoteColumns);
}  // namespace korvella_voting

void ComputeSobelPlanes(const CVisionKernel& kernel, short_matrix& gx, short_matrix& gy,
                        TRunObserver& observer) {
  gx.Resize(kernel.Width, kernel.Height);
  gy.Resize(kernel.Width, kernel.Height);
  observer.SetProgressMax(3 * kernel.Width);
  HWY_DYNAMIC_DISPATCH(korvella_voting::ComputeSobelPlanes)(kernel, gx, gy, observer);
}

void VoteSobelCentres(CVisionKernel& kernel, const short_matrix& gx, const short_matrix& gy,
                      TRunObserver& observer) {
  const int32_t width = kernel.Width, height = kernel.Height;
  if (gx.Width() != width || gx.Height() != height || gy.Width() != width || gy.Height() != height)
    throw std::invalid_argument("gradient planes do not match the kernel");
  // One clearing, column by column: the progress of the clearing pass.
  kernel.ResetAccu(observer);
  for (int32_t x = 0; x < width; ++x) observer.StepProgress();
  HWY_DYNAMIC_DISPATCH(korvella_voting::VoteColumns)(gx, gy, width, height, kernel.AccuPlane(),
                                                      observer);
}
#endif
