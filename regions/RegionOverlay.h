#pragma once
// The overlay picture of found regions: each outline and its number.
#include <vector>

#include "platform/Raster.h"
#include "regions/RegionOutline.h"

// Draws every region's outline and its holes' in yellow, lines about a
// six-hundredth of the picture's width, and its number (1, 2, ...) in a
// black box at the point deepest inside it (nearest its centroid of those).
void DrawRegionOverlay(TBitmap& picture, const std::vector<TRegionOutline>& regions);
