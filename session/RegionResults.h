#pragma once
// Each closed polygon of a measurement is a region with figures of its own.
// The total stays what the area command sums over every triangle in list
// order; a region's area is its share of that running sum, so that the
// regions' areas, added up in their order, give the total bit for bit (and
// likewise the corrected areas the corrected total). The one exception is a
// rounding tie no double can resolve, possible only where a region is larger
// than all before it together: the sum then misses by one unit in the last
// place.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "camera/TrueArea.h"
#include "imaging/Vision.h"
#include "measurement/RefBalls.h"
#include "measurement/Triangles.h"

struct TRegionResult {
  int Number = 0;                // 1, 2, ... in the order closed
  std::string Name;              // as typed; empty: unnamed
  std::vector<TPoint> Polygon;   // halved-picture pixels
  double Area = 0;               // square units, each fan triangle scaled by its ball
  double Perimeter = 0;          // units, each edge scaled like its triangle; 0 while one has no ball
  bool Corrected = false;        // the perspective model measured it
  double CorrectedArea = 0, CorrectedPerimeter = 0;  // on the surface
  double Uncertainty = 0;  // of CorrectedArea, relative; 0: not known

  // The name, or "Fläche N" for an unnamed region.
  std::string ShownName() const;
};

// The runs of consecutive triangles that share a fan number, as
// [first, end) index pairs in list order: one per region.
std::vector<std::pair<int, int>> FanRanges(const TTriangles& triangles);

// The shares of each range in a running sum of value(triangle) over the
// whole list, started at 0 and added in list order: share k added to the
// sum of shares 0 .. k - 1 gives the running sum at the end of range k
// exactly where a double can (see above). None when value fails for a triangle.
std::optional<std::vector<double>> RunningShares(const TTriangles& triangles,
                                                 const std::vector<std::pair<int, int>>& ranges,
                                                 const std::function<std::optional<double>(const TTriangle&)>& value);

// The figures of every region once the area command has computed the
// triangles' areas (balls with their diameters applied). names[k] names
// region k; missing entries leave it unnamed. model may be null or invalid:
// no corrected figures then.
std::vector<TRegionResult> RegionResults(const TTriangles& triangles, const TRefBalls& balls,
                                         const std::vector<std::string>& names, const TPerspective* model);

