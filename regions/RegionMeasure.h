#pragma once
// A region's real area and perimeter: its outline takes the path of a
// clicked polygon (fan, each triangle scaled by its nearest accepted ball),
// and with a valid perspective model its outline is measured on the surface.
#include <vector>

#include "camera/SurfacePerimeter.h"
#include "camera/TrueArea.h"
#include "imaging/Vision.h"
#include "measurement/FanPerimeter.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "regions/RegionOutline.h"

struct TRegionMeasure {
  double Area = 0;       // square units: the outline's fan less its holes' fans
  double Perimeter = 0;  // units: the outline's edges, each scaled like its fan triangle
  // Square units: the pixel count at the scale of the ball nearest the
  // centroid; the outline runs along the pixels' edges, so Area differs
  // from it only by the simplification and the scale's change over the
  // region.
  double PixelArea = 0;
  bool Corrected = false;  // the perspective model measured it
  double CorrectedArea = 0, CorrectedPerimeter = 0;  // on the surface
};

// The polygon's fan with every triangle's ball assigned and area computed
// from the ball list (diameters applied), as the area command computes it.
// Throws EKorvellaError when a triangle has no accepted ball.
TTriangles ScaledFan(const std::vector<TPoint>& polygon, const TRefBalls& balls);

// model may be null or invalid: no corrected figures then.
TRegionMeasure MeasureRegion(const TRegionOutline& region, const TRefBalls& balls, const TPerspective* model);
