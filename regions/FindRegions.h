#pragma once
// Regions without clicks: every connected area of one pixel class, above a
// minimum size, with its outline.
#include <cstdint>
#include <vector>

#include "measurement/RefBalls.h"
#include "platform/Raster.h"
#include "regions/Lesions.h"
#include "regions/PixelClass.h"
#include "regions/RegionOutline.h"

struct TRegionSearch {
  TRegionClass Class = TRegionClass::Auto;
  int64_t MinPixels = 0;   // smaller regions are left out; 0: AutomaticMinPixels
  bool FillHoles = false;  // else only holes below the minimum are filled
  bool Split = false;      // touching objects apart along narrow necks (SplitTouching)
  bool Lesions = false;    // each region's spots (FindLesions), at least a quarter of MinPixels
};

struct TRegionsFound {
  TRegionClass Class = TRegionClass::Auto;  // the class taken (auto resolved)
  int64_t MinPixels = 0;                    // the minimum applied
  std::vector<TRegionOutline> Regions;      // in reading order (SortInReadingOrder)
};

// A ten-thousandth of the picture, at least 64 pixels: specks of texture
// that happen to match the class stay out.
int64_t AutomaticMinPixels(int32_t width, int32_t height);

// The regions of the halved 24-bit picture (before anything is drawn into
// it) with the accepted balls of the list cleared; 8-connected.
TRegionsFound FindRegions(const TBitmap& picture, const TRefBalls& balls, const TRegionSearch& search);
