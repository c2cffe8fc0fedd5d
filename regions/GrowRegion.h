#pragma once
// A region grown from a clicked pixel by colour similarity: what the
// window's "Umriss automatisch" tool outlines.
#include <cstdint>

#include "imaging/Vision.h"
#include "measurement/RefBalls.h"
#include "platform/Raster.h"
#include "regions/RegionOutline.h"

// Half the side of the square around the click whose colour is the
// region's reference and whose spread sets the default tolerance.
inline constexpr int kSeedRadius = 7;
inline constexpr int kMinTolerance = 16, kMaxTolerance = 100;

// The default tolerance for a click: the region grown first with six
// times the largest standard deviation of a colour channel in the square
// around it; then halfway, in the channel that differs most, between the
// square's mean colour and the mean of the ring 3-6 pixels around that
// region (balls left out), so that a pixel on the edge counts when it is
// more region than surroundings, as the pixel classes count it. The larger
// of the two, kept within kMinTolerance .. kMaxTolerance; kMinTolerance
// outside the picture or in a ball's disc.
int DefaultTolerance(const TBitmap& picture, const TRefBalls& balls, TPoint seed);

// The pixels 8-connected to the seed whose every channel lies within
// tolerance of the square's mean colour, with the accepted balls' discs left
// out; holes filled all when fillHoles, else those of fewer than
// minHolePixels. Empty for a seed outside the halved 24-bit picture or in a
// ball's disc.
TRegionOutline GrowRegion(const TBitmap& picture, const TRefBalls& balls, TPoint seed, int tolerance, bool fillHoles,
                          int64_t minHolePixels = 16);
