#pragma once
// Real areas on a photographed surface: the camera, each accepted ball in
// camera space, the surface plane through their contact points, and every
// polygon vertex's ray meeting that plane.
#include <string>
#include <utility>
#include <vector>

#include "imaging/Vision.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"
#include "camera/BallCone.h"
#include "camera/Camera.h"
#include "camera/FocalFromBalls.h"
#include "camera/SurfacePlane.h"

enum class TPerspectiveFault {
  None,
  NoFocalLength,   // neither the picture, the settings nor the command line give one, nor the balls
  TooFewBalls,     // fewer than 3 accepted balls with a usable outline and diameter
  OnOneLine,       // the balls lie on one line
  BeyondHorizon,   // a polygon vertex's ray never meets the surface
  FocalOutOfRange, // the focal length lies outside what cameras have
};

struct TPerspectiveBall {
  int Row = 0;          // ball table row (label)
  TBallCone Cone;
  double Radius = 0;    // real radius, the user's unit
  TVec3 Centre;         // camera space
  double Height = 0;    // contact point above the fitted surface (0 when none)
  bool Used = false;    // part of the surface fit
  bool Unsure = false;  // its outline fits no ball's (too few places on one cone, or too far off it)
};

// What the model is built from, per accepted ball with a real size.
struct TBallOutline {
  int Row = 0;
  double Radius = 0;
  std::vector<TSubPixel> Places;  // halved picture
};

struct TPerspective {
  TPerspectiveFault Fault = TPerspectiveFault::NoFocalLength;
  TCamera Camera;
  std::vector<TPerspectiveBall> Balls;  // accepted balls with a fitted outline
  TSurfacePlane Plane;
  std::vector<TBallOutline> Outlines;
  bool OnRims = false;          // outlines placed on the picture's rim, to a fraction of a pixel
  TBallFocal BallFocal;         // the focal length the balls' outlines fit best (F 0: none)
  bool FocalFromBalls = false;  // the camera's focal length is BallFocal's

  bool Valid() const { return Fault == TPerspectiveFault::None; }
  // Rows of the balls left out of the fit as lying far off the surface.
  std::vector<int> OffSurfaceRows() const;
  // Rows of the balls left out because their outline is unsure.
  std::vector<int> UnsureRows() const;
  // Whether the balls give a focal length to measure by: one, to within a
  // standard error of 10 % (shading that stretches the outlines each its own
  // way, or outlines hardly stretched, leave it weaker).
  bool BallFocalUsable() const;
  // Whether the balls' focal length and a given one differ by more than 10 %
  // (and by more than the balls' own uncertainty).
  bool FocalDisagrees() const;
};

// The model from the detection's object table (outline pixels of the halved
// picture), the ball list with its real diameters applied, and the camera
// (F = 0: no focal length known, then the balls' own when they give one).
// With the halved picture as it was before the detection marked it, each
// outline is the ball's own rim to a fraction of a pixel; without it, the
// outline's pixels.
TPerspective BuildPerspective(const tLabelObjcts& objects, const TRefBalls& balls, const TCamera& camera,
                              const TBitmap* unmarkedPicture = nullptr);

// The model from the balls' outlines: each one's cone (robustly fitted; an
// unsure one left out and named), the surface through the others.
TPerspective ModelFromOutlines(const std::vector<TBallOutline>& outlines, const TCamera& camera, bool onRims);

// Real area of one fan triangle on the surface, signed like its picture
// (positive when its vertices run clockwise on screen). False when a vertex
// lies beyond the surface's horizon.
bool SurfaceTriangleArea(const TPerspective& model, const TTriangle& triangle, double& area);

// The corrected total of all triangles, each counted with its fan's
// orientation as the area command counts it, so that a fan's triangles add up
// to its polygon's real area on the surface; sets model.Fault to BeyondHorizon and returns 0 when a
// vertex lies beyond the horizon.
double CorrectedTotal(TPerspective& model, const TTriangles& triangles);

// Relative uncertainty of the corrected total of a valid model (0.012: ± 1.2 %),
// about two standard errors: the larger of the spread when each used ball is
// left out in turn and the outlines' own uncertainty carried through the
// plane, with the focal length's when it comes from the balls.
double CorrectedUncertainty(const TPerspective& model, const TTriangles& triangles);
// The same for each range [first, end) of triangles (a region's fan) on its
// own; the models it compares are fitted once for all ranges.
std::vector<double> CorrectedUncertainties(const TPerspective& model, const TTriangles& triangles,
                                           const std::vector<std::pair<int, int>>& ranges);
