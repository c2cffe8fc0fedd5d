#pragma once
// Places of a ball's outline on the halved picture, and the picture's red
// channel between pixel centres, which the rim is found on.
#include <vector>

#include "imaging/Vision.h"
#include "platform/Raster.h"

struct TSubPixel {
  double X = 0, Y = 0;  // halved picture, pixel centres on whole coordinates
};

// Red channel at a point of the picture, bilinear; false outside the picture.
bool RedAt(const TBitmap& picture, double x, double y, double& red);

// The outline pixels' own places.
std::vector<TSubPixel> PixelPlaces(const std::vector<TPoint>& border);
