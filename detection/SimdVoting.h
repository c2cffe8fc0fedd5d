#pragma once
// The first two stages of the detection on 16-bit Sobel planes, with vector
// instructions chosen for the running processor: the same gradients and the
// same votes as ComputeGradients and VoteCentres on their double planes, in
// an eighth of the memory.
#include "edges/Matrix.h"
#include "imaging/Vision.h"
#include "platform/RunObserver.h"

// gx and gy (resized to the kernel's extents, old values not read) get the
// Sobel gradients inside and 0 on the frame. Progress maximum 3 * Width, one
// step per interior column, ticks per interior column.
void ComputeSobelPlanes(const CVisionKernel& kernel, short_matrix& gx, short_matrix& gy,
                        TRunObserver& observer);

// Resets Accu column by column (ticking the observer, so that a fresh plane's
// page faults fall between ticks) and fills it with the votes VoteCentres
// casts, stepping the progress once per column for the clearing and once
// for the voting. Planes of other extents than the kernel's raise
// std::invalid_argument.
void VoteSobelCentres(CVisionKernel& kernel, const short_matrix& gx, const short_matrix& gy,
                      TRunObserver& observer);
