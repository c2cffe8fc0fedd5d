#pragma once
// The first two stages of the ball detection on double planes: Sobel
// gradients of the grey plane, and centre votes cast along the gradient
// toward the brighter side. The reference the 16-bit vector stages of
// detection/SimdVoting.h are proven against.
#include "edges/Matrix.h"
#include "imaging/Vision.h"
#include "platform/RunObserver.h"

// GradX and GradY get the kernel's extents; the frame stays 0, interior cells
// hold integer values in -1020..1020, positive toward brighter pixels.
// Progress maximum 3 * Width, one step per interior column, one Tick per
// interior pixel. Throws EOutOfMemory.
void ComputeGradients(const CVisionKernel& kernel, float_matrix& GradX, float_matrix& GradY,
                      TRunObserver& observer);

// Recreates Accu and fills it with the votes of every pixel whose gradient
// magnitude exceeds 200: 21 votes, from the pixel itself up to 20 pixels
// along the gradient. One progress step per column in each of its two
// passes. Gradient planes of other extents than the kernel's raise
// std::invalid_argument; EOutOfMemory when Accu cannot be allocated.
void VoteCentres(CVisionKernel& kernel, const float_matrix& GradX, const float_matrix& GradY,
                 TRunObserver& observer);
