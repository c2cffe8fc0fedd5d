#pragma once
// The thinning of a detection run as separate double-plane passes: the
// reference the fused vector pass (ThinSobelPlanes) is proven against.
#include "edges/Matrix.h"
#include "platform/RunObserver.h"

// Rewrites the interior of magnitude with the thinned gradient magnitude
// (20 * Hypot, clamped to 255, 0 where suppressed); the frame keeps its
// bytes. gy and gx must have magnitude's extents (std::invalid_argument).
void NonMaxSuppression(const float_matrix& gy, const float_matrix& gx, CTImage& magnitude);
// The same, ticking the observer once per column.
void NonMaxSuppression(const float_matrix& gy, const float_matrix& gx, CTImage& magnitude,
                       TRunObserver& observer);

// Divides both gradient planes by 20 and stores the low 8 bits of the rounded
// gradient magnitude (20 x Hypot of the scaled values) in MagImage, column by
// column, ticking the observer and stepping the progress once per column. All
// three must share extents.
void ScaleGradients(float_matrix& GradX, float_matrix& GradY, CTImage& MagImage,
                    TRunObserver& observer);
