// Compiled once per processor family by Highway (foreach_target), the best
// one chosen at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "edges/SimdThinning.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "edges/SimdThinning.h"
#include "edges/uCanny.h"
#include "platform/ColumnBands.h"

HWY_BEFORE_NAMESPACE();
namespace korvella_thinning {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;

// One column's scaled gradients and magnitudes, padded with zeros so that
// the vector loops never need a shorter tail.
struct TColumn {
  double* X;
  double* Y;
  double* Mag;
};

// The scaled gradients g / 20 and their Hypot, as ScaleGradients and the
// thinning's own magnitudes compute them.
void ScaleColumn(const int16_t* gx, const int16_t* gy, int32_t height, const TGradientScale& scale,
                 const TColumn& out) {
  const D d;
  const hn::Rebind<int32_t, D> di32;
  const hn::Rebind<int16_t, D> di16;
  const int32_t n = static_cast<int32_t>(hn::Lanes(d));
  const auto divisor = hn::Set(d, scale.Divisor);
  int32_t y = 0;
  for (; y + n <= height; y += n) {
    const auto sx = hn::Div(hn::PromoteTo(d, hn::PromoteTo(di32, hn::LoadU(di16, gx + y))), divisor);
    const auto sy = hn::Div(hn::PromoteTo(d, hn::PromoteTo(di32, hn::LoadU(di16, gy + y))), divisor);
    hn::StoreU(sx, d, out.X + y);
    hn::StoreU(sy, d, out.Y + y);
    hn::StoreU(hn::Sqrt(hn::Add(hn::Mul(sy, sy), hn::Mul(sx, sx))), d, out.Mag + y);
  }
  for (; y < height; ++y) {
    out.X[y] = gx[y] / scale.Divisor;
    out.Y[y] = gy[y] / scale.Divisor;
    out.Mag[y] = Hypot(out.Y[y], out.X[y]);
  }
}

// Thinned bytes of rows 1 .. height - 2 of the middle column into out (rows
// beyond height - 2 up to the next whole vector are scratch). The four
// neighbours of the direction table are picked by masks instead of an index.
void ThinColumn(const TColumn& left, const TColumn& mid, const TColumn& right, int32_t height,
                const TGradientScale& scale, uint8_t* out) {
  const D d;
  const hn::Rebind<int32_t, D> di32;
  const hn::Rebind<uint8_t, D> du8;
  const int32_t n = static_cast<int32_t>(hn::Lanes(d));
  const auto zero = hn::Zero(d);
  const auto one = hn::Set(d, 1.0);
  const auto small = hn::Set(d, scale.FlatGradient);
  const auto factor = hn::Set(d, scale.MagnitudeFactor);
  const auto cap = hn::Set(d, 255.0);
  const double* l = left.Mag;
  const double* m = mid.Mag;
  const double* r = right.Mag;
  for (int32_t y = 1; y <= height - 2; y += n) {
    const auto gxv = hn::LoadU(d, mid.X + y);
    const auto gyv = hn::LoadU(d, mid.Y + y);
    const auto ax = hn::Abs(gxv);
    const auto ay = hn::Abs(gyv);
    const auto xMajor = hn::Gt(ax, ay);          // |gx| > |gy|
    const auto same = hn::Gt(hn::Mul(gxv, gyv), zero);  // gx * gy > 0
    const auto lm = hn::LoadU(d, l + y - 1), l0 = hn::LoadU(d, l + y), lp = hn::LoadU(d, l + y + 1);
    const auto mm = hn::LoadU(d, m + y - 1), f = hn::LoadU(d, m + y), mp = hn::LoadU(d, m + y + 1);
    const auto rm = hn::LoadU(d, r + y - 1), r0 = hn::LoadU(d, r + y), rp = hn::LoadU(d, r + y + 1);
    const auto s1 = hn::IfThenElse(xMajor, l0, mp);
    const auto s2 = hn::IfThenElse(xMajor, r0, mm);
    const auto d1 = hn::IfThenElse(xMajor, hn::IfThenElse(same, lm, lp), hn::IfThenElse(same, rp, lp));
    const auto d2 = hn::IfThenElse(xMajor, hn::IfThenElse(same, rp, rm), hn::IfThenElse(same, lm, rm));
    const auto ratio = hn::Div(hn::Min(ax, ay), hn::Max(ax, ay));
    const auto rest = hn::Sub(one, ratio);
    const auto q1 = hn::Add(hn::Mul(ratio, d1), hn::Mul(rest, s1));
    const auto q2 = hn::Add(hn::Mul(ratio, d2), hn::Mul(rest, s2));
    const auto weak = hn::And(hn::Lt(ay, small), hn::Lt(ax, small));
    const auto survives = hn::AndNot(weak, hn::And(hn::Gt(f, q1), hn::Gt(f, q2)));
    const auto scaled = hn::Mul(factor, f);
    const auto capped = hn::IfThenElse(hn::Lt(scaled, cap), scaled, cap);
    const auto value = hn::IfThenElseZero(survives, hn::Round(capped));
    hn::StoreU(hn::DemoteTo(du8, hn::DemoteTo(di32, value)), du8, out + y);
  }
}

// A frame cell keeps what the scaling pass stores there: the low byte of the
// rounded 20 * Hypot of the scaled gradients (0 for Sobel planes, whose frame
// is 0).
inline uint8_t FrameByte(int16_t gx, int16_t gy, const TGradientScale& scale) {
  return static_cast<uint8_t>(
      static_cast<int32_t>(std::nearbyint(scale.MagnitudeFactor * Hypot(gy / scale.Divisor, gx / scale.Divisor))));
}

// Columns first .. last - 1. Each band scales the two columns before its
// first interior one itself: the scaling of a column depends on nothing
// else, so the bands' columns are those of one pass.
void ThinColumns(const short_matrix& gx, const short_matrix& gy, CTImage& magnitude, int32_t first,
                 int32_t last, const TGradientScale& scale, TRunObserver& observer) {
  const int32_t width = gx.Width(), height = gx.Height();
  const size_t lanes = hn::Lanes(D());
  const size_t padded = static_cast<size_t>(height) + 2 * lanes + 2;
  // Three columns of scaled planes and magnitudes, rotated as x advances,
  // and the bytes of one column.
  std::vector<double> store(9 * padded, 0.0);
  std::vector<uint8_t> bytes(padded, 0);
  TColumn columns[3];
  for (int k = 0; k < 3; ++k)
    columns[k] = {store.data() + (3 * k) * padded, store.data() + (3 * k + 1) * padded,
                  store.data() + (3 * k + 2) * padded};
  TColumn* left = &columns[0];
  TColumn* mid = &columns[1];
  TColumn* right = &columns[2];
  const bool interior = width >= 3 && height >= 3;
  const int32_t firstInterior = std::max(first, 1);
  if (interior && firstInterior <= width - 2 && firstInterior < last) {
    ScaleColumn(gx[firstInterior - 1], gy[firstInterior - 1], height, scale, *left);
    ScaleColumn(gx[firstInterior], gy[firstInterior], height, scale, *mid);
  }
  for (int32_t x = first; x < last; ++x) {
    uint8_t* column = magnitude.Data[x];
    const int16_t* gxColumn = gx[x];
    const int16_t* gyColumn = gy[x];
    if (!interior || x == 0 || x == width - 1) {
      for (int32_t y = 0; y < height; ++y) column[y] = FrameByte(gxColumn[y], gyColumn[y], scale);
    } else {
      ScaleColumn(gx[x + 1], gy[x + 1], height, scale, *right);
      ThinColumn(*left, *mid, *right, height, scale, bytes.data());
      column[0] = FrameByte(gxColumn[0], gyColumn[0], scale);
      std::memcpy(column + 1, bytes.data() + 1, static_cast<size_t>(height - 2));
      column[height - 1] = FrameByte(gxColumn[height - 1], gyColumn[height - 1], scale);
      std::swap(left, mid);
      std::swap(mid, right);
    }
    observer.Tick(height);
    observer.StepProgress();
  }
}

void ThinSobelPlanes(const short_matrix& gx, const short_matrix& gy, CTImage& magnitude,
                     const TGradientScale& scale, TRunObserver& observer) {
  TColumnBands::Run(
      gx.Width(), gx.Height(),
      [&](int32_t first, int32_t last, TRunObserver& bandObserver) {
        ThinColumns(gx, gy, magnitude, first, last, scale, bandObserver);
      },
      observer);
}

}  // namespace HWY_NAMESPACE
}  // namespace korvella_thinning
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace korvella_thinning {
HWY_EXPORT(ThinSobelPlanes);
}

void ThinSobelPlanes(const short_matrix& gx, const short_matrix& gy, CTImage& magnitude,
                     const TGradientScale& scale, TRunObserver& observer) {
  if (gy.Width() != gx.Width() || gy.Height() != gx.Height())
    throw std::invalid_argument("ThinSobelPlanes: planes differ in size");
  magnitude.Width = magnitude.Height = 0;
  magnitude.Data.Resize(gx.Width(), gx.Height());
  magnitude.Width = gx.Width();
  magnitude.Height = gx.Height();
  HWY_DYNAMIC_DISPATCH(korvella_thinning::ThinSobelPlanes)(gx, gy, magnitude, scale, observer);
}
#endif
