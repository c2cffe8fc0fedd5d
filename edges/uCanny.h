#pragma once
// Edge map of a detection run: thinning of the gradient magnitude to ridges
// one pixel wide, automatic thresholds from the magnitude histogram and
// hysteresis tracking of 8-connected edges.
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

// Rewrites the interior of magnitude with the thinned gradient magnitude
// (20 * Hypot, clamped to 255, 0 where suppressed); the frame keeps its
// bytes. gy and gx must have magnitude's extents (std::invalid_argument).
void NonMaxSuppression(const float_matrix& gy, const float_matrix& gx, CTImage& magnitude);
// The same, ticking the observer once per column.
void NonMaxSuppression(const float_matrix& gy, const float_matrix& gx, CTImage& magnitude,
                       TRunObserver& observer);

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

// The byte by byte Hysteresis and AutoThresholds, kept as the reference the
// vector scans of the fast ones are proven against: same results, same ticks.
void PlainHysteresis(int32_t seed, int32_t follow, CTImage& edges, const CTImage& magnitudes,
                     TRunObserver& observer);
void PlainAutoThresholds(const CTImage& image, int32_t& seed, int32_t& follow);

// Marks (x, y) and everything 8-connected to it through pixels of magnitude
// >= level, stopping at pixels already marked. Works with an explicit stack,
// so chain length is bounded by memory, not by the thread's stack.
void TraceEdge(int32_t x, int32_t y, int32_t level, CTImage& edges, const CTImage& magnitudes);
