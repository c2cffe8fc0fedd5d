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
  int Places = 0;        // outline places offered
  std::vector<bool> Kept;  // per place: part of the fit

  double InlierShare() const { return Places ? double(Pixels) / Places : 0; }
  // Whether the outline is a ball's: most places on one cone, close to it
  // (tolerance: how far off the fit a place may lie, loaded pixels).
  bool Trusted(double tolerance = 1.0) const;
  // Standard error of the half-angle, radians: the spread over the places
  // used, and never below the rim's own uncertainty of a tenth of a halved pixel.
  double HalfAngleError(double focal) const;

  // Centre of a sphere of that radius (any length unit) in camera space.
  TVec3 Centre(double radius) const;
  // Apparent diameter in loaded pixels, the outline's width across the
  // direction to the picture centre.
  double PixelDiameter(double focal) const;
};

// Fits the cone to places of the outline (halved picture), robustly: the
// cone through three places that most places lie near (within the
// tolerance, loaded pixels) out of a fixed sequence of draws, then least squares over those,
// twice. Places off it (a touching edge, a shadow, a speck) are left out.
// No result for fewer than 8 places or a degenerate ring.
std::optional<TBallCone> FitBallCone(const std::vector<TSubPixel>& outline, const TCamera& camera,
                                     double tolerance = 1.0);
// The same, with places more than inward (loaded pixels) inside the cone
// left out of the least squares: where a ball's unlit side meets its dark
// shadow its rim cannot be seen, and the place found lies inside it, never
// outside.
std::optional<TBallCone> FitBallCone(const std::vector<TSubPixel>& outline, const TCamera& camera, double tolerance,
                                     double inward);

// Unit rays through places of the halved picture.
std::vector<TVec3> PlaceRays(const std::vector<TSubPixel>& places, const TCamera& camera);
// Least squares over the flagged rays; no result for fewer than 8 or a
// degenerate ring.
std::optional<TBallCone> FitCone(const std::vector<TVec3>& rays, const std::vector<bool>& use);
// A ray's angle off the cone's surface, in loaded pixels at the cone's axis.
double OffsetPixels(const TBallCone& cone, TVec3 ray, double focal);
