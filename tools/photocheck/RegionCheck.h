#pragma once
// The leaves of a camera photo measured both ways the program offers: found
// without clicks (korvella-cli regions) and grown from one click inside each
// leaf ("Umriss automatisch", its default tolerance, holes filled, the
// outline closed as a clicked polygon), each against the drawn leaf.
#include <cstddef>
#include <vector>

#include "tools/synthetic/CameraPhoto.h"

struct TRouteCheck {
  bool Found = false;          // the route gave a region on this leaf
  double Area = 0;             // by the nearest-ball rule
  double CorrectedArea = 0;    // on the surface; 0 when the model did not measure it
  bool SameAsClicked = false;  // the regions' Area is, bit for bit, that of the outline (less its holes) clicked
  double OutlineTruth = 0;     // mm^2 the outline (less its holes) encloses on the surface, exactly
};

struct TLeafCheck {
  double TrueArea = 0;  // mm^2 of the drawn leaf
  int FoundCount = 0;   // regions found on it: 1 unless it fell apart
  int Tolerance = 0;    // the click's default tolerance
  TRouteCheck Found, Clicked;

  static double Error(const TRouteCheck& route, double truth) { return route.CorrectedArea / truth - 1; }
};

struct TRegionsCheck {
  int AcceptedBalls = 0;
  bool ModelValid = false;
  size_t RegionsFound = 0;         // every region found, on a leaf or not
  std::vector<TLeafCheck> Leaves;  // in the order of AllLeaves
};

// Rendered, halved and its balls found at every scale as the program does
// by default; every accepted ball given the photo's diameter, the
// perspective model from its focal length.
TRegionsCheck CheckRegions(const TCameraPhoto& photo);
