#include "reference/Hysteresis.h"

#include <cstring>

#include "edges/uCanny.h"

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
      if (magCol[y] >= seed) TraceEdge(x, y, follow, edges, magnitudes, observer);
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
