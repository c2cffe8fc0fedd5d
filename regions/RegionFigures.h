#pragma once
// A region's size and shape in real units, beside its area and perimeter:
// on the picture, each scaled as its outline's fan scales the area, and
// with a valid perspective model on the photographed surface itself, where
// a tilt no longer shortens one direction.
#include "camera/TrueArea.h"
#include "measurement/RefBalls.h"
#include "regions/RegionMeasure.h"
#include "regions/RegionOutline.h"

struct TShapeFigures {
  double Length = 0;      // units: maximum Feret diameter
  double Width = 0;       // units: the extent across Length's direction
  double FeretMin = 0;    // units: the smallest caliper width
  double ConvexArea = 0;  // square units: the outline's convex hull, at the outline's own scale
  double HolesArea = 0;   // square units: the holes the region keeps
  double Solidity = 0;    // area / convex area
  // 4 pi area / perimeter squared, at most 1, the perimeter taken along the
  // outline smoothed (SmoothedPerimeter): a disc's pixel staircase would
  // take some 5 % off it.
  double Circularity = 0;
  double AspectRatio = 0; // length / width
  double HolesPercent = 0;  // holes' share of the outline's inside: holes / (area + holes) x 100
};

struct TRegionFigures {
  TShapeFigures Plain;
  bool Corrected = false;    // measured on the surface too
  TShapeFigures OnSurface;
  double Uncertainty = 0;    // relative, of the corrected area (0.012: 1.2 %); 0: not known
  // The region's lesions, each measured as a region: their area (square
  // units) and its share of the outline's inside (area + holes) in percent.
  double LesionsArea = 0, LesionsPercent = 0;
};

// The figures of a region whose area MeasureRegion gave, its lesions' too.
// Throws EKorvellaError when an outline triangle has no accepted ball.
TRegionFigures MeasureFigures(const TRegionOutline& region, const TRegionMeasure& measure, const TRefBalls& balls,
                              const TPerspective* model);

// The figures on the picture of a clicked polygon (no holes) of the given
// real area, whatever gave its scale (balls or a line).
TShapeFigures PolygonFigures(const std::vector<TPoint>& polygon, double area);
