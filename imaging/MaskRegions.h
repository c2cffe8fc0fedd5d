#pragma once
// The objects of the mask Grey != 0, found from its column runs instead of a
// label plane: the same entries, numbers, counts, centroids, borders and
// radii that LabelRegions followed by CollectObjects give, without writing
// a label into Accu or back into Grey. A run that no longer looks at its
// planes after the labelling saves the three whole-plane passes those make.
#include "imaging/Vision.h"
#include "platform/RunObserver.h"

// Throws EOutOfMemory when the runs or the objects cannot be held; objects is
// then empty.
void CollectMaskRegions(const CVisionKernel& kernel, tLabelObjcts& objects, TRunObserver& observer);
