#include "session/RegionResults.h"

#include <cmath>
#include <limits>

#include "camera/SurfacePerimeter.h"
#include "measurement/FanPerimeter.h"

namespace {

// The number that, added to before, gives after in double arithmetic. The
// plain difference is exact when before is at least half of after; else it
// may be one unit in the last place off and its neighbours are tried. When
// the sum falls on a rounding tie, no number hits after and the nearest stays.
double ShareBetween(double before, double after) {
  double share = after - before;
  for (int step = 0; step < 2 && before + share != after; ++step)
    share = std::nextafter(share, before + share < after ? std::numeric_limits<double>::infinity()
                                                         : -std::numeric_limits<double>::infinity());
  return share;
}

std::vector<TPoint> RangePolygon(const TTriangles& triangles, std::pair<int, int> range) {
  std::vector<TPoint> polygon;
  for (int t = range.first; t < range.second; ++t) polygon.push_back(triangles[t].P2);
  return polygon;
}

// Before the area command a triangle may have no ball yet.
bool EveryTriangleScaled(const TTriangles& triangles, const TRefBalls& balls, std::pair<int, int> range) {
  for (int t = range.first; t < range.second; ++t)
    if (triangles[t].BallIndex < 0 || triangles[t].BallIndex >= balls.Count()) return false;
  return true;
}

// The corrected area of one fan triangle, counted as the corrected total counts it.
std::optional<double> SurfaceShare(const TPerspective& model, const TTriangle& triangle) {
  double area = 0;
  if (!SurfaceTriangleArea(model, triangle, area)) return std::nullopt;
  return triangle.Orientation * area;
}

}  // namespace

std::string TRegionResult::ShownName() const { return Name.empty() ? "Fläche " + std::to_string(Number) : Name; }

std::vector<std::pair<int, int>> FanRanges(const TTriangles& triangles) {
  std::vector<std::pair<int, int>> ranges;
  for (int t = 0; t < triangles.Count(); ++t) {
    if (t == 0 || triangles[t - 1].Fan != triangles[t].Fan) ranges.emplace_back(t, t);
    ranges.back().second = t + 1;
  }
  return ranges;
}

std::optional<std::vector<double>> RunningShares(const TTriangles& triangles,
                                                 const std::vector<std::pair<int, int>>& ranges,
                                                 const std::function<std::optional<double>(const TTriangle&)>& value) {
  std::vector<double> shares;
  double sum = 0, shared = 0;
  for (const auto& [first, end] : ranges) {
    for (int t = first; t < end; ++t) {
      const std::optional<double> v = value(triangles[t]);
      if (!v) return std::nullopt;
      sum += *v;
    }
    shares.push_back(ShareBetween(shared, sum));
    shared += shares.back();
  }
  return shares;
}

std::vector<TRegionResult> RegionResults(const TTriangles& triangles, const TRefBalls& balls,
                                         const std::vector<std::string>& names, const TPerspective* model) {
  const std::vector<std::pair<int, int>> ranges = FanRanges(triangles);
  const std::vector<double> areas =
      *RunningShares(triangles, ranges, [](const TTriangle& t) { return std::optional<double>(t.Area); });
  std::optional<std::vector<double>> corrected;
  if (model && model->Valid())
    corrected = RunningShares(triangles, ranges, [model](const TTriangle& t) { return SurfaceShare(*model, t); });

  std::vector<TRegionResult> results(ranges.size());
  for (size_t k = 0; k < ranges.size(); ++k) {
    TRegionResult& r = results[k];
    r.Number = static_cast<int>(k) + 1;
    if (k < names.size()) r.Name = names[k];
    r.Polygon = RangePolygon(triangles, ranges[k]);
    r.Area = areas[k];
    if (EveryTriangleScaled(triangles, balls, ranges[k]))
      r.Perimeter = ScaledPerimeter(triangles, balls, ranges[k].first, ranges[k].second);
    if (corrected) r.Corrected = SurfacePerimeter(*model, r.Polygon, r.CorrectedPerimeter);
    if (r.Corrected) r.CorrectedArea = (*corrected)[k];
  }
  return results;
}
