#pragma once
// The edge strength of a detection run in one pass over the integer Sobel
// planes: what dividing the gradients by 20, the rounded magnitude and
// NonMaxSuppression leave in the magnitude image, computed with vector
// instructions chosen for the running processor. Only IEEE-exact operations
// (+ - * / sqrt, comparisons, rounding to even) in the order of the plain
// functions, no fused multiply-add: the bytes are the same as theirs.
#include "edges/Matrix.h"
#include "platform/RunObserver.h"

// The scale the edge thresholds were made for, as the detection tunes it:
// the gradients divided by Divisor, their magnitude times MagnitudeFactor. A
// pixel whose scaled gradients are both below FlatGradient is never an edge.
struct TGradientScale {
  double Divisor = 1, MagnitudeFactor = 1, FlatGradient = 0;
};

// magnitude (resized to the planes' extents, its old bytes not read) gets
// the low byte of the rounded 20 * Hypot(gy / 20, gx / 20) (the numbers of
// scale) on the frame (0
// for Sobel planes) and the thinned magnitude inside. Ticks the observer and steps the progress once per column, as the
// scaling pass does. gx and gy must share extents (std::invalid_argument).
void ThinSobelPlanes(const short_matrix& gx, const short_matrix& gy, CTImage& magnitude,
                     const TGradientScale& scale, TRunObserver& observer);
