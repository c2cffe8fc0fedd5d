#pragma once
// The surface the balls lie on: a plane fitted to their contact points, each
// one radius below its ball's centre, away from the camera.
#include <vector>

#include "camera/Vec3.h"

struct TBallOnSurface {
  TVec3 Centre;       // camera space
  double Radius = 0;  // same unit
};

enum class TPlaneFault {
  None,
  TooFewBalls,  // fewer than 3 balls (after leaving out outliers)
  OnOneLine,    // the balls span no plane
};

struct TSurfacePlane {
  TPlaneFault Fault = TPlaneFault::None;
  TVec3 Normal;            // unit, from the surface toward the camera
  double Offset = 0;       // Dot(Normal, X) for every X on the surface; negative
  std::vector<double> Heights;  // per ball: its contact point's height above the plane
  std::vector<bool> Used;       // per ball: part of the fit (false: left out as far off)

  double NormalDistance() const { return -Offset; }
  // Angle between the surface's normal and the optical axis, degrees.
  double TiltDegrees() const;
  // Distance from the camera to the surface along the optical axis.
  double AxisDistance() const;
  // Where a ray from the camera meets the surface; false behind the camera
  // or along the surface's horizon.
  bool Intersect(TVec3 ray, TVec3& point) const;
};

// Fits the plane by total least squares, redoing the contact points with each
// new normal, robustly: of every three balls' plane, the one most balls lie
// near, then refitted over those. A ball counts as near when its contact
// point lies within its own radius or 1 % of the camera's distance,
// whichever is more; the others are left out. The balls span no plane when
// their spread across their main line is below a tenth of that along it or
// below a ball's diameter.
TSurfacePlane FitSurfacePlane(const std::vector<TBallOnSurface>& balls);
