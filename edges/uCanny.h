#pragma once
// Edge map of a detection run from its thinned magnitudes: automatic
// thresholds from the magnitude histogram and hysteresis tracking of
// 8-connected edges.
#include <cstdint>

#include "edges/Matrix.h"
#include "platform/RunObserver.h"

// Pixels left out of the threshold histogram on each side of the image.
constexpr int32_t HistMargin = 0;

// True when 0 <= x < Width and 0 <= y < Height.
bool InImage(const CTImage& image, int32_t x, int32_t y);

// sqrt(a*a + b*b), deliberately not std::hypot: the thinning compares these
// doubles for equality and must match the plain formula bit for bit.
double Hypot(double a, double b);

// Throws std::invalid_argument unless Data holds exactly Width x Height bytes:
// anything else is a caller's bug that would read or write outside it.
void CheckImage(const CTImage& image);

// Rewrites edges to 255 at every pixel joined to a seed (magnitude >= seed)
// through 8-connected pixels of magnitude >= follow, 0 elsewhere. When
// seed < follow the thresholds come from AutoThresholds. Both images must
// have the same extents (std::invalid_argument).
void Hysteresis(int32_t seed, int32_t follow, CTImage& edges, const CTImage& magnitudes);
// The same, ticking the observer once per column and per traced pixel.
void Hysteresis(int32_t seed, int32_t follow, CTImage& edges, const CTImage& magnitudes,
                TRunObserver& observer);

// seed := the highest value reached by at least Round(0.9 * max(W, H))
// pixels; follow := Round((seed + lowest value present) / 2), changed only
// when no pixel is 0.
void AutoThresholds(const CTImage& image, int32_t& seed, int32_t& follow);

// The steps AutoThresholds and Hysteresis are made of. seed and follow as
// AutoThresholds describes, from counter, the histogram of image's values.
void ThresholdsFromHistogram(const int64_t counter[256], const CTImage& image, int32_t& seed,
                             int32_t& follow);
// Checks that both images share their extents, clears the edge map and, when
// seed < follow, takes both thresholds from thresholds.
void StartHysteresis(int32_t& seed, int32_t& follow, CTImage& edges, const CTImage& magnitudes,
                     void (*thresholds)(const CTImage&, int32_t&, int32_t&));

// Marks (x, y) and everything 8-connected to it through pixels of magnitude
// >= level, stopping at pixels already marked. Works with an explicit stack,
// so chain length is bounded by memory, not by the thread's stack.
void TraceEdge(int32_t x, int32_t y, int32_t level, CTImage& edges, const CTImage& magnitudes);
// The same, ticking the observer once per traced pixel.
void TraceEdge(int32_t x, int32_t y, int32_t level, CTImage& edges, const CTImage& magnitudes,
               TRunObserver& observer);
