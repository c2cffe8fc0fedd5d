#include "edges/uCanny.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "edges/SimdEdgeScan.h"
#include "platform/Errors.h"

namespace {

// Data must hold exactly Width x Height bytes; anything else is a caller's
// bug that would otherwise read or write outside the buffer.
void CheckImage(const CTImage& image) {
  if (image.Data.Width() != std::max(image.Width, 0) || image.Data.Height() != std::max(image.Height, 0))
    throw std::invalid_argument("CTImage: Data does not match Width x Height");
}

void CheckSameExtents(const CTImage& a, const CTImage& b) {
  CheckImage(a);
  CheckImage(b);
  if (a.Width != b.Width || a.Height != b.Height) throw std::invalid_argument("CTImage: extents differ");
}

void CheckPlane(const float_matrix& plane, const CTImage& image) {
  if (plane.Width() != image.Data.Width() || plane.Height() != image.Data.Height())
    throw std::invalid_argument("gradient plane and image extents differ");
}

// ---------------------------------------------------------------------------
// Non-maximum suppression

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
  // Below 0.01 in both the divisor may be 0; such a pixel is dropped anyway.
  const double r = std::min(ax, ay) / std::max(ax, ay);
  const double q1 = r * m[side.D1] + (1 - r) * m[side.S1];
  const double q2 = r * m[side.D2] + (1 - r) * m[side.S2];
  const double f = *m;
  const bool survives = !((ay < 0.01) & (ax < 0.01)) & (f > q1) & (f > q2);
  const double scaled = 20 * f;
  const uint8_t value = RoundByte(scaled < 255 ? scaled : 255.0);  // NaN never survives
  return static_cast<uint8_t>(value & -static_cast<int>(survives));
}

// ---------------------------------------------------------------------------
// Thresholds

// seed and follow from the histogram of image's magnitudes.
void ThresholdsFromHistogram(const int64_t counter[256], const CTImage& image, int32_t& seed, int32_t& follow) {
  // Seed: highest value reached by at least target pixels
  const double longerSide = std::max(image.Width, image.Height);
  const int64_t target = static_cast<int64_t>(std::nearbyint(0.9 * longerSide));
  int32_t t = 255;
  int64_t sum = counter[255];
  while (sum < target) {
    --t;
    if (t < 0) break;
    sum += counter[t];
  }
  seed = t;

  // Follow: halfway between seed and the lowest value present, only when no
  // pixel is 0; an empty histogram has no lowest value and leaves it alone
  int32_t k = 0;
  while (k <= 255 && counter[k] == 0) ++k;
  if (k > 0 && k <= 255) follow = static_cast<int32_t>(std::nearbyint((seed + k) / 2.0));
}

// Checks the images, clears the edge map and, when seed < follow, takes both
// thresholds from thresholds (AutoThresholds or its plain reference).
void StartHysteresis(int32_t& seed, int32_t& follow, CTImage& edges, const CTImage& magnitudes,
                     void (*thresholds)(const CTImage&, int32_t&, int32_t&)) {
  CheckSameExtents(edges, magnitudes);
  const size_t count = static_cast<size_t>(edges.Data.Width()) * static_cast<size_t>(edges.Data.Height());
  std::fill_n(edges.Data.data(), count, uint8_t{0});
  if (seed < follow) thresholds(magnitudes, seed, follow);
}

// ---------------------------------------------------------------------------
// Edge tracing

// Flood of 8-connected pixels of magnitude >= level. The stack holds pixels
// marked but whose neighbours are not yet looked at; each pixel is pushed at
// most once, when it is marked, so the marked set is that of the recursive
// definition whatever the visiting order.
class TEdgeTracer {
 public:
  TEdgeTracer(CTImage& edges, const CTImage& magnitudes, int32_t level, TRunObserver& observer)
      : FEdges(edges.Data.data()),
        FMags(magnitudes.Data.data()),
        FWidth(edges.Width),
        FHeight(edges.Height),
        FLevel(level),
        FObserver(observer) {}

  // (x, y) must lie inside both images.
  void Trace(int32_t x, int32_t y) {
    uint8_t& start = FEdges[Index(x, y)];
    if (start != 0) return;
    start = 255;
    Push(x, y);
    while (!FStack.empty()) {
      const TPixel p = FStack.back();
      FStack.pop_back();
      const int32_t x0 = std::max(p.X - 1, 0), x1 = std::min(p.X + 1, FWidth - 1);
      const int32_t y0 = std::max(p.Y - 1, 0), y1 = std::min(p.Y + 1, FHeight - 1);
      for (int32_t nx = x0; nx <= x1; ++nx) {
        uint8_t* edgeCol = FEdges + Index(nx, 0);
        const uint8_t* magCol = FMags + Index(nx, 0);
        for (int32_t ny = y0; ny <= y1; ++ny) {
          if (edgeCol[ny] == 0 && magCol[ny] >= FLevel) {
            edgeCol[ny] = 255;
            Push(nx, ny);
          }
        }
      }
      FObserver.Tick();
    }
  }

 private:
  struct TPixel {
    int32_t X, Y;
  };

  size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(x) * static_cast<size_t>(FHeight) + y; }

  void Push(int32_t x, int32_t y) {
    try {
      FStack.push_back({x, y});
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    }
  }

  uint8_t* FEdges;
  const uint8_t* FMags;
  int32_t FWidth, FHeight, FLevel;
  TRunObserver& FObserver;
  std::vector<TPixel> FStack;
};

}  // namespace

bool InImage(const CTImage& image, int32_t x, int32_t y) {
  return x >= 0 && x < image.Width && y >= 0 && y < image.Height;
}

double Hypot(double a, double b) { return std::sqrt(a * a + b * b); }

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

void Hysteresis(int32_t seed, int32_t follow, CTImage& edges, const CTImage& magnitudes) {
  TSilentObserver silent;
  Hysteresis(seed, follow, edges, magnitudes, silent);
}

void Hysteresis(int32_t seed, int32_t follow, CTImage& edges, const CTImage& magnitudes,
                TRunObserver& observer) {
  // Clear the edge map, thresholds
  StartHysteresis(seed, follow, edges, magnitudes, AutoThresholds);
  const int32_t width = edges.Width, height = edges.Height;

  // With seed <= follow every pixel a trace could reach is a seed itself:
  // the edges are exactly the seeds, no tracing needed
  if (seed <= follow) {
    for (int32_t x = 0; x < width; ++x) {
      MarkSeeds(magnitudes.Data[x], height, seed, edges.Data[x]);
      observer.Tick(height);
    }
    return;
  }

  // Trace from every seed, x outer, y inner. A column's seeds depend on the
  // magnitudes alone, which tracing leaves as they are, so finding them all
  // before tracing the first visits the same pixels in the same order
  std::vector<int32_t> rows;
  try {
    rows.resize(static_cast<size_t>(height));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  TEdgeTracer tracer(edges, magnitudes, follow, observer);
  for (int32_t x = 0; x < width; ++x) {
    const int32_t seeds = FindSeeds(magnitudes.Data[x], height, seed, rows.data());
    for (int32_t i = 0; i < seeds; ++i) tracer.Trace(x, rows[i]);
    observer.Tick(height);
  }
}

void AutoThresholds(const CTImage& image, int32_t& seed, int32_t& follow) {
  CheckImage(image);
  int64_t counter[256] = {};
  CountMagnitudes(image, HistMargin, counter);
  ThresholdsFromHistogram(counter, image, seed, follow);
}

void PlainHysteresis(int32_t seed, int32_t follow, CTImage& edges, const CTImage& magnitudes,
                     TRunObserver& observer) {
  // Clear the edge map, thresholds
  StartHysteresis(seed, follow, edges, magnitudes, PlainAutoThresholds);
  const int32_t width = edges.Width, height = edges.Height;

  // Edges are exactly the seeds when seed <= follow
  if (seed <= follow) {
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t* magCol = magnitudes.Data[x];
      uint8_t* edgeCol = edges.Data[x];
      for (int32_t y = 0; y < height; ++y) edgeCol[y] = magCol[y] >= seed ? 255 : 0;
      observer.Tick(height);
    }
    return;
  }

  // Trace from every seed, x outer, y inner; with seed > 0 eight zero bytes
  // at a time hold no seed
  TEdgeTracer tracer(edges, magnitudes, follow, observer);
  for (int32_t x = 0; x < width; ++x) {
    const uint8_t* magCol = magnitudes.Data[x];
    for (int32_t y = 0; y < height; ++y) {
      if (seed > 0 && y + 8 <= height) {
        uint64_t eight;
        std::memcpy(&eight, magCol + y, sizeof eight);
        if (eight == 0) {
          y += 7;
          continue;
        }
      }
      if (magCol[y] >= seed) tracer.Trace(x, y);
    }
    observer.Tick(height);
  }
}

void PlainAutoThresholds(const CTImage& image, int32_t& seed, int32_t& follow) {
  CheckImage(image);

  // Histogram inside the margin
  int64_t counter[256] = {};
  for (int32_t x = HistMargin; x < image.Width - HistMargin; ++x) {
    const uint8_t* col = image.Data[x];
    for (int32_t y = HistMargin; y < image.Height - HistMargin; ++y) ++counter[col[y]];
  }
  ThresholdsFromHistogram(counter, image, seed, follow);
}

void TraceEdge(int32_t x, int32_t y, int32_t level, CTImage& edges, const CTImage& magnitudes) {
  CheckSameExtents(edges, magnitudes);
  if (!InImage(edges, x, y)) return;
  TSilentObserver silent;
  TEdgeTracer tracer(edges, magnitudes, level, silent);
  tracer.Trace(x, y);
}
