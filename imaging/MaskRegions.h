#pragma once
// The objects of the mask Grey != 0, found from its column runs instead of a
// label plane: the same entries, numbers, counts, centroids, borders and
// radii that flooding 8-connected regions into a label plane, numbered in
// the order their first pixel is met column by column, gives, without
// writing a label anywhere, which saves three whole-plane passes.
#include "imaging/Vision.h"
#include "platform/RunObserver.h"

// Throws EOutOfMemory when the runs or the objects cannot be held; objects is
// then empty.
void CollectMaskRegions(const CVisionKernel& kernel, tLabelObjcts& objects, TRunObserver& observer);
