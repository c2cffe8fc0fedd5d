#pragma once
// Region labelling through the kernel's label plane, the reference the
// run-based CollectMaskRegions is proven against, and the grey plane copied
// out into an image.
#include <cstdint>

#include "edges/Matrix.h"
#include "imaging/Vision.h"

// Numbers the 8-connected regions of Grey != 0 in Accu (creating it when
// needed) in the order their first pixel is met, column by column, copies
// the low eight bits of every label back into Grey and returns the largest
// label. Cells of the last column and row are not flooded but still use up
// a number.
int32_t LabelRegions(CVisionKernel& kernel);
// objects := n + 1 entries (entry 0 the background) with the counts,
// centroids, borders and radii of the labels 0..n in Accu; empty when n < 0.
// Throws EOutOfMemory; objects is then empty.
void CollectObjects(const CVisionKernel& kernel, int32_t n, tLabelObjcts& objects);

// Copies the kernel's grey plane into the image, which takes the kernel's
// extents. Throws EOutOfMemory; the image is then left empty.
void KernelToImage(const CVisionKernel& kernel, CTImage& image);
