#pragma once
// The regions the pixel classes of a picture give, each measured on the
// session's balls and model, and the overlay that shows them: what the
// window and the command line use of the region search.
#include "regions/FindRegions.h"
#include "regions/FlatScale.h"
#include "regions/GrowRegion.h"
#include "regions/PixelClass.h"
#include "regions/RegionFigures.h"
#include "regions/RegionMeasure.h"
#include "regions/RegionOutline.h"
#include "regions/RegionOverlay.h"
