#pragma once
// Sub-pixel places of a ball's outline on the unmarked halved picture: along
// the line from the ring's middle through each outline pixel, the point where
// the red channel falls fastest (the middle of the soft rim between the
// bright ball and its surroundings).
#include <vector>

#include "imaging/Vision.h"
#include "platform/Raster.h"

struct TSubPixel {
  double X = 0, Y = 0;  // halved picture, pixel centres on whole coordinates
};

// One place per outline pixel; a pixel whose profile leaves the picture or
// shows no fall keeps its own place.
std::vector<TSubPixel> OutlineEdges(const TBitmap& picture, const std::vector<TPoint>& border);

// The outline pixels' own places.
std::vector<TSubPixel> PixelPlaces(const std::vector<TPoint>& border);
