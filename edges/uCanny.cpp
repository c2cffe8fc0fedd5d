#include "edges/uCanny.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

#include "edges/SimdEdgeScan.h"
#include "platform/Errors.h"

void CheckImage(const CTImage& image) {
  if (image.Data.Width() != std::max(image.Width, 0) || image.Data.Height() != std::max(image.Height, 0))
    throw std::invalid_argument("CTImage: Data does not match Width x Height");
}

namespace {

void CheckSameExtents(const CTImage& a, const CTImage& b) {
  CheckImage(a);
  CheckImage(b);
  if (a.Width != b.Width || a.Height != b.Height) throw std::invalid_argument("CTImage: extents differ");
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

void StartHysteresis(int32_t& seed, int32_t& follow, CTImage& edges, const CTImage& magnitudes,
                     void (*thresholds)(const CTImage&, int32_t&, int32_t&)) {
  CheckSameExtents(edges, magnitudes);
  const size_t count = static_cast<size_t>(edges.Data.Width()) * static_cast<size_t>(edges.Data.Height());
  std::fill_n(edges.Data.data(), count, uint8_t{0});
  if (seed < follow) thresholds(magnitudes, seed, follow);
}

bool InImage(const CTImage& image, int32_t x, int32_t y) {
  return x >= 0 && x < image.Width && y >= 0 && y < image.Height;
}

double Hypot(double a, double b) { return std::sqrt(a * a + b * b); }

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

void TraceEdge(int32_t x, int32_t y, int32_t level, CTImage& edges, const CTImage& magnitudes) {
  TSilentObserver silent;
  TraceEdge(x, y, level, edges, magnitudes, silent);
}

void TraceEdge(int32_t x, int32_t y, int32_t level, CTImage& edges, const CTImage& magnitudes,
               TRunObserver& observer) {
  CheckSameExtents(edges, magnitudes);
  if (!InImage(edges, x, y)) return;
  TEdgeTracer tracer(edges, magnitudes, level, observer);
  tracer.Trace(x, y);
}
