#pragma once
// Photos of reference balls lying on a flat textured surface beside a leaf,
// taken by a pinhole camera at a distance and a tilt: the pictures the
// perspective model is measured on.
//
// Camera space: x right, y down, z along the optical axis; principal point at
// the picture's centre, pixel centres on whole coordinates. The surface meets
// the optical axis at Distance; it is turned by Tilt about an axis in the
// picture plane whose direction is set by Azimuth (0: the horizontal axis, so
// the surface recedes toward the top of the picture). Each ball is drawn as
// its exact silhouette, the cone of rays grazing the sphere, whose centre lies
// one radius above the surface: an ellipse with semi-axes F R / Z across and
// about F R / (Z cos t) along the direction to the picture centre.
#include <cstdint>
#include <vector>

#include "imaging/Vision.h"
#include "platform/Raster.h"

// Camera-space vectors of the renderers, kept apart from the measuring code
// on purpose: the truth of the tests.
struct V3 {
  double x, y, z;
};
inline V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V3 Mul(double s, V3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double Dot3(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct TSurfacePoint {
  double S = 0, T = 0;  // mm on the surface from where the optical axis meets it
};

struct TCameraPhoto {
  int32_t Width = 2400, Height = 1600;
  double Focal35 = 30;        // mm in 35 mm terms, by the diagonal
  double Distance = 330;      // mm along the optical axis to the surface
  double TiltDegrees = 0;
  double AzimuthDegrees = 0;
  double BallDiameter = 10;   // mm
  std::vector<TSurfacePoint> Balls;  // where each ball touches the surface
  std::vector<double> Lifts;         // per ball: mm it rests above the surface (on a block); missing: 0
  std::vector<TSurfacePoint> Leaf;   // leaf outline on the surface; empty for none
  std::vector<std::vector<TSurfacePoint>> MoreLeaves;  // further leaves, apart from it and from each other
  uint32_t Seed = 1;
  int32_t Texture = 40;       // grey levels either side of the ground's base

  double FocalPixels() const;
  // Where a point of the surface appears in the loaded picture; false when
  // it lies behind the camera.
  bool Project(TSurfacePoint p, double& u, double& v) const;
  // Where the ray through a point of the loaded picture meets the surface.
  bool BackProject(double u, double v, TSurfacePoint& p) const;
};

// The surface in camera space: where the optical axis meets it, its axes
// (unit, S and T) and its normal toward the camera.
struct TFrame {
  V3 Origin, E1, E2, Normal;
};
TFrame FrameOf(const TCameraPhoto& photo);

// Whether a surface point lies on a leaf (even-odd rule; false without one).
bool OnLeaf(const TCameraPhoto& photo, TSurfacePoint p);

// OnLeaf for the many points of one render: a leaf is tried only for points
// within its box, which no edge the even-odd rule counts lies outside of.
class TLeafLookup {
 public:
  explicit TLeafLookup(const TCameraPhoto& photo);
  bool operator()(TSurfacePoint p) const;

 private:
  struct TBoxedLeaf {
    const std::vector<TSurfacePoint>* Outline;
    double S1, T0, T1;  // the largest S (and a little), the span of T
  };
  std::vector<TBoxedLeaf> Leaves;
};

// Leaf, when there is one, then MoreLeaves.
std::vector<std::vector<TSurfacePoint>> AllLeaves(const TCameraPhoto& photo);

// Real area (mm^2) of an outline on the surface (shoelace formula).
double SurfaceArea(const std::vector<TSurfacePoint>& outline);

// Paints the photo at its full size, 24 bits per pixel: the surface's
// texture and the leaf in surface coordinates, then the balls, shaded and
// blended over a soft rim about 1.5 pixels wide (in linear light, gamma 2.2). Throws EOutOfMemory.
void RenderCameraPhoto(const TCameraPhoto& photo, TBitmap& bitmap);

// The leaf outline as a user clicks it on the halved picture: each outline
// point's projection, halved and rounded to a whole pixel.
std::vector<TPoint> ClickedOutline(const TCameraPhoto& photo);
// The same for any outline on the surface.
std::vector<TPoint> ClickedOutline(const TCameraPhoto& photo, const std::vector<TSurfacePoint>& outline);

// Real area (mm^2) of the surface inside a polygon clicked on the halved
// picture: each vertex's ray through its 2 x 2 block's centre meets the
// surface exactly, then the shoelace formula in surface coordinates.
double TrueClickedArea(const TCameraPhoto& photo, const std::vector<TPoint>& clicked);

// A photo of the usual kind: 2400 x 1600, 30 mm, 330 mm away, the given tilt,
// ballCount 10 mm balls on a ring around a leaf of about 150 x 80 mm, placed
// at fixed spots of the picture so that every tilt keeps them in view.
TCameraPhoto LeafPhoto(double tiltDegrees, int ballCount, double azimuthDegrees = 0);

// A photo of the usual kind (2400 x 1600, 30 mm, 330 mm away, the given
// tilt, 6 balls on LeafPhoto's ring) with five leaves of known outline
// inside the ring (MoreLeaves, no Leaf): a lens with a wavy edge in the
// middle, around it a lobed leaf, a crescent, a broad and a narrow lens,
// each 60-85 mm long, at fixed spots of the picture.
TCameraPhoto LeavesPhoto(double tiltDegrees);

// LeafPhoto at 25° tilt with 6 balls, taken with another lens from another
// distance: the scene grows with the distance and shrinks with the focal
// length, so that it keeps filling the picture while the balls change size
// in it (about 48 px at 24 mm and 330 mm, 380 px at 85 mm and 150 mm).
TCameraPhoto LensPhoto(double focal35, double distance);
