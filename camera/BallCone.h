#pragma once
// A ball's place in camera space from the pixels of its outline.
//
// The rays that graze a sphere form a circular cone around the ray to its
// centre: every outline ray r (unit length) meets the axis c at the cone's
// half-angle a, r . c = cos a. With w = c / cos a that is r . w = 1, linear
// in w, so a least-squares w gives axis and angle at once, to a fraction of
// a pixel from a whole ring of outline pixels. This is the ellipse fit with
// the shape a sphere's outline must have (axes along and across the
// direction to the picture centre, their ratio set by the off-axis angle),
// so it needs no size from RMin or RMax.
#include <optional>
#include <vector>

#include "imaging/Vision.h"
#include "camera/Camera.h"
#include "camera/OutlineEdges.h"
#include "camera/Vec3.h"

struct TBallCone {
  TVec3 Axis;            // unit ray to the ball's centre
  double HalfAngle = 0;  // radians
  double RmsPixels = 0;  // outline pixels' spread about the fitted outline, loaded pixels
  int Pixels = 0;        // outline pixels used

  // Centre of a sphere of that radius (any length unit) in camera space.
  TVec3 Centre(double radius) const;
  // Apparent diameter in loaded pixels, the outline's width across the
  // direction to the picture centre.
  double PixelDiameter(double focal) const;
};

// Fits the cone to places of the outline (halved picture). Places more than
// 1.5 loaded pixels off the first fit (a touching edge, a speck) are left out
// of a second one. No result for fewer than 8 places or a degenerate ring.
std::optional<TBallCone> FitBallCone(const std::vector<TSubPixel>& outline, const TCamera& camera);
