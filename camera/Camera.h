#pragma once
// The pinhole camera of one picture: focal length and principal point in
// pixels of the picture as loaded (pixel centres on whole coordinates), and
// the rays through points of the halved picture the window shows.
#include <cmath>
#include <cstdint>

#include "imaging/Vision.h"
#include "camera/Vec3.h"

// The 35 mm film's diagonal in mm. A function, not a constant: cameras kept
// in other files' constants are built before any constant of this module.
inline double FilmDiagonal35() { return std::hypot(36.0, 24.0); }

struct TCamera {
  double F = 0;         // focal length, pixels of the picture as loaded
  double CX = 0, CY = 0;  // principal point: the picture's centre

  // The camera of a picture of origWidth x origHeight pixels whose focal
  // length is focal35 mm in 35 mm terms. The equivalence is by the diagonal
  // (43.27 mm on film), so it holds for portrait pictures and other aspect
  // ratios; for a 3:2 landscape picture it is focal35 x width / 36.
  static TCamera FromFocal35(double focal35, int32_t origWidth, int32_t origHeight);

  // The loaded picture's diagonal in pixels, and F in 35 mm terms by it.
  double Diagonal() const { return std::hypot(2 * CX + 1, 2 * CY + 1); }
  double Focal35() const { return F * FilmDiagonal35() / Diagonal(); }

  // Ray (not normalised, z = 1) through a point of the loaded picture.
  TVec3 Ray(double u, double v) const { return {(u - CX) / F, (v - CY) / F, 1.0}; }
  // Ray through the centre of a pixel of the halved picture: the 2 x 2 block
  // (2x, 2y) .. (2x + 1, 2y + 1) of the loaded one.
  TVec3 HalvedRay(double x, double y) const { return Ray(2 * x + 0.5, 2 * y + 0.5); }
  TVec3 HalvedRay(TPoint p) const { return HalvedRay(p.X, p.Y); }
};
