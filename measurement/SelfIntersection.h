#pragma once
// Whether a closed polygon crosses or touches itself, in exact integer
// arithmetic: such a polygon encloses no single area.
#include <vector>

#include "imaging/Vision.h"

// The vertices with consecutive repeats merged (a double click on one pixel),
// the last one too when it equals the first.
std::vector<TPoint> DistinctVertices(const std::vector<TPoint>& vertices);

// With 4 or more distinct vertices, true when two edges that are not
// neighbours share any point: crossing, touching or overlapping. Fewer than
// 4 distinct vertices never intersect.
bool SelfIntersects(const std::vector<TPoint>& vertices);
