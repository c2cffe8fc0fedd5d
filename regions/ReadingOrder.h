#pragma once
// The order regions are numbered in: as one reads, so that the same layout
// photographed again gives the same numbers, whatever the light does to
// the regions' top pixels.
#include <vector>

#include "regions/RegionOutline.h"

// Rows from the top, each from the left, by the regions' centroids. A
// region belongs to the row above when its centroid lies less than half a
// typical region's height (the median of the outlines' heights) below that
// row's mean centroid height; regions sorted by centroid height first, so
// a row may slant a little either way.
void SortInReadingOrder(std::vector<TRegionOutline>& regions);
