#include "reference/Thinning.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include "detection/DetectionParameters.h"
#include "edges/uCanny.h"
#include "platform/Errors.h"

namespace {

void CheckPlane(const float_matrix& plane, const CTImage& image) {
  if (plane.Width() != image.Data.Width() || plane.Height() != image.Data.Height())
    throw std::invalid_argument("gradient plane and image extents differ");
}

// Magnitudes of one column. Every pixel's magnitude is computed once and
// shared by its own test and by its eight neighbours' interpolations; the
// doubles are the ones Hypot gives at each use.
void ColumnMagnitudes(const double* gy, const double* gx, int32_t height, double* out) {
  for (int32_t y = 0; y < height; ++y) out[y] = Hypot(gy[y], gx[y]);
}

// Round half to even of 0 <= v <= 255, without a library call and without
// depending on the floating-point rounding mode: v - floor(v) is exact.
inline uint8_t RoundByte(double v) {
  const int32_t whole = static_cast<int32_t>(v);
  const double fraction = v - whole;
  return static_cast<uint8_t>(whole + ((fraction > 0.5) | ((fraction == 0.5) & (whole & 1))));
}

// Where the four neighbours s1, d1, s2, d2 of the direction table lie,
// as offsets from the pixel in the middle column's magnitudes.
struct TSides {
  ptrdiff_t S1, D1, S2, D2;
};

// The four rows of the direction table for one column, indexed by
// 2 * (|gx| <= |gy|) + (gx * gy <= 0). l and r lead to the same row of the
// left and right columns.
void DirectionTable(ptrdiff_t l, ptrdiff_t r, TSides table[4]) {
  table[0] = {l, l - 1, r, r + 1};    // |gx| > |gy|, gx * gy > 0
  table[1] = {l, l + 1, r, r - 1};    // |gx| > |gy|, gx * gy <= 0
  table[2] = {+1, r + 1, -1, l - 1};  // |gx| <= |gy|, gx * gy > 0
  table[3] = {+1, l + 1, -1, r - 1};  // |gx| <= |gy|, gx * gy <= 0
}

// The thinned value of a pixel whose magnitude is *m: its magnitude against
// the magnitudes interpolated on both sides along the gradient. Written
// without branches, since in noise the direction and the outcome are as good
// as random; min and max pick exactly the table's numerator and divisor.
inline uint8_t ThinPixel(double gyv, double gxv, const double* m, const TSides table[4]) {
  const double ax = std::abs(gxv);
  const double ay = std::abs(gyv);
  const TSides& side = table[(ax > ay ? 0 : 2) + (gxv * gyv > 0 ? 0 : 1)];
  // Below FlatGradient in both the divisor may be 0; such a pixel is dropped anyway.
  const double r = std::min(ax, ay) / std::max(ax, ay);
  const double q1 = r * m[side.D1] + (1 - r) * m[side.S1];
  const double q2 = r * m[side.D2] + (1 - r) * m[side.S2];
  const double f = *m;
  const bool survives = !((ay < FlatGradient) & (ax < FlatGradient)) & (f > q1) & (f > q2);
  const double scaled = MagnitudeFactor * f;
  const uint8_t value = RoundByte(scaled < 255 ? scaled : 255.0);  // NaN never survives
  return static_cast<uint8_t>(value & -static_cast<int>(survives));
}

}  // namespace

void NonMaxSuppression(const float_matrix& gy, const float_matrix& gx, CTImage& magnitude) {
  TSilentObserver silent;
  NonMaxSuppression(gy, gx, magnitude, silent);
}

void NonMaxSuppression(const float_matrix& gy, const float_matrix& gx, CTImage& magnitude,
                       TRunObserver& observer) {
  CheckImage(magnitude);
  CheckPlane(gy, magnitude);
  CheckPlane(gx, magnitude);
  const int32_t width = magnitude.Width, height = magnitude.Height;
  if (width < 3 || height < 3) return;

  // Magnitudes of the columns x - 1, x and x + 1, rotated as x advances
  std::vector<double> columns;
  try {
    columns.resize(3 * static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  double* left = columns.data();
  double* mid = left + height;
  double* right = mid + height;
  ColumnMagnitudes(gy[0], gx[0], height, left);
  ColumnMagnitudes(gy[1], gx[1], height, mid);

  // Interior, column by column; the frame keeps its bytes
  for (int32_t x = 1; x < width - 1; ++x) {
    ColumnMagnitudes(gy[x + 1], gx[x + 1], height, right);
    TSides table[4];
    DirectionTable(left - mid, right - mid, table);
    const double* gyCol = gy[x];
    const double* gxCol = gx[x];
    uint8_t* out = magnitude.Data[x];
    for (int32_t y = 1; y < height - 1; ++y) out[y] = ThinPixel(gyCol[y], gxCol[y], mid + y, table);
    double* spare = left;
    left = mid;
    mid = right;
    right = spare;
    observer.Tick(height);
  }
}

void ScaleGradients(float_matrix& GradX, float_matrix& GradY, CTImage& MagImage,
                    TRunObserver& observer) {
  const int32_t width = MagImage.Width;
  const int32_t height = MagImage.Height;
  if (GradX.Width() != width || GradX.Height() != height || GradY.Width() != width ||
      GradY.Height() != height || MagImage.Data.Width() != width ||
      MagImage.Data.Height() != height)
    throw std::invalid_argument("ScaleGradients: planes differ in size");
  for (int32_t x = 0; x < width; ++x) {
    double* gx = GradX[x];
    double* gy = GradY[x];
    uint8_t* mag = MagImage.Data[x];
    for (int32_t y = 0; y < height; ++y) {
      gx[y] = gx[y] / GradientDivisor;
      gy[y] = gy[y] / GradientDivisor;
      // Wider values wrap: the byte keeps the low 8 bits, no clamping.
      const double magnitude = std::nearbyint(MagnitudeFactor * Hypot(gy[y], gx[y]));
      mag[y] = static_cast<uint8_t>(static_cast<int32_t>(magnitude));
    }
    observer.Tick(height);
    observer.StepProgress();
  }
}
