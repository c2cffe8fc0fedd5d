#pragma once
// One region of the halved picture: its pixels' outline simplified to a
// polygon, the outlines of the holes it keeps, and its pixel statistics.
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "imaging/Vision.h"
#include "regions/RegionColour.h"

// The simplified outline stays within about this many pixels of the pixels' edges.
inline constexpr double kOutlineTolerance = 1.0;

struct TRegionOutline {
  // Along the region's pixel edges, moved half a pixel up and to the left
  // so that every vertex is a whole pixel of the halved picture, as a
  // clicked polygon: it encloses as much as the pixels cover (before it is
  // simplified); empty for no region.
  std::vector<TPoint> Outline;
  std::vector<std::vector<TPoint>> Holes;  // holes the region keeps, each its own polygon
  int64_t PixelCount = 0;                  // the region's pixels, holes left out
  double CentroidX = 0, CentroidY = 0;     // mean pixel position
  TRegionColour Colour;                    // of its pixels; set by who has the picture
  std::vector<TRegionOutline> Lesions;     // spots within it, when they were looked for

  bool Empty() const { return Outline.empty(); }
};

// The region of one 8-connected component. mask: 255 on the component, 0
// elsewhere, with a row and column of 0 all round; origin: the picture
// position of mask(0, 0). Holes are filled all when fillHoles, else those of
// fewer than minHolePixels pixels. When an outline runs into itself, parts
// thinner than 3 pixels are opened away and the largest part left (parts
// touching at a corner counted apart) is the region. mask is changed so.
TRegionOutline RegionOfMask(cv::Mat1b& mask, cv::Point origin, bool fillHoles, int64_t minHolePixels);
