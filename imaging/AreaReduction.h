#pragma once
// Pictures reduced by area averaging: each pixel of the result is the mean of
// the part of the source it covers, pixels cut by its border counted by the
// fraction they lie inside. The detection runs on such pictures to find balls
// too large for the halved picture.
#include "platform/Raster.h"

// Reduces source by factor into reduced, 24 bits per pixel, of source's
// extents divided by factor, rounded, at least 1 by 1; a factor below 1
// enlarges it, interpolating bilinearly. An empty source gives an empty
// result. Throws std::invalid_argument for a factor that is not above 0,
// EOutOfMemory.
void ReducePicture(const TBitmap& source, double factor, TBitmap& reduced);

// The same for the red channel alone, which is all the detection reads: the
// result's red bytes are the reduced red channel, blue and green are 0. A
// third of the work of the whole picture's reduction.
void ReduceRedChannel(const TBitmap& source, double factor, TBitmap& reduced);

// The extent a side of length size has after a reduction by factor.
int ReducedExtent(int size, double factor);
