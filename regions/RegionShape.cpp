#include "regions/RegionShape.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// The hull's two points farthest apart: a few hundred vertices at most,
// so all pairs are cheaper to get right than antipodal walks.
void Diameter(const std::vector<cv::Point2d>& hull, cv::Point2d& a, cv::Point2d& b) {
  double best = -1;
  for (size_t i = 0; i < hull.size(); ++i)
    for (size_t j = i + 1; j < hull.size(); ++j) {
      const cv::Point2d d = hull[j] - hull[i];
      if (d.dot(d) > best) {
        best = d.dot(d);
        a = hull[i];
        b = hull[j];
      }
    }
}

// The spread of the points along a unit direction.
double Extent(const std::vector<cv::Point2d>& points, cv::Point2d direction) {
  double low = 0, high = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const double t = points[i].dot(direction);
    low = i == 0 ? t : std::min(low, t);
    high = i == 0 ? t : std::max(high, t);
  }
  return high - low;
}

// The narrowest caliper lies flush with one of the hull's edges.
double NarrowestCaliper(const std::vector<cv::Point2d>& hull) {
  double narrowest = 0;
  bool any = false;
  for (size_t i = 0; i < hull.size(); ++i) {
    const cv::Point2d edge = hull[(i + 1) % hull.size()] - hull[i];
    const double length = std::hypot(edge.x, edge.y);
    if (!(length > 0)) continue;
    const double width = Extent(hull, cv::Point2d(-edge.y, edge.x) / length);
    narrowest = any ? std::min(narrowest, width) : width;
    any = true;
  }
  return narrowest;
}

}  // namespace

double SmoothedPerimeter(const std::vector<cv::Point2d>& polygon, double cut) {
  const size_t n = polygon.size();
  double length = 0;
  for (size_t i = 0; i < n; ++i) {
    // The corner at vertex i + 1, between the edges in and out of it
    const cv::Point2d corner = polygon[(i + 1) % n];
    const cv::Point2d in = corner - polygon[i], out = polygon[(i + 2) % n] - corner;
    const double inLength = std::hypot(in.x, in.y), outLength = std::hypot(out.x, out.y);
    if (!(inLength > 0) || !(outLength > 0)) continue;
    const double before = std::min(cut, inLength / 2), after = std::min(cut, outLength / 2);
    const cv::Point2d a = corner - in * (before / inLength), b = corner + out * (after / outLength);
    // The cut's chord, and the edge out up to the next corner's cut
    length += std::hypot(b.x - a.x, b.y - a.y) + outLength / 2 - after;
    length += inLength / 2 - before;
  }
  return length;
}

double PolygonArea(const std::vector<cv::Point2d>& polygon) {
  double twice = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const cv::Point2d& a = polygon[i];
    const cv::Point2d& b = polygon[(i + 1) % polygon.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return std::abs(twice) / 2;
}

TOutlineShape OutlineShape(const std::vector<cv::Point2d>& outline) {
  TOutlineShape shape;
  if (outline.size() < 2) return shape;
  std::vector<cv::Point2f> points(outline.begin(), outline.end());
  std::vector<int> hullIndices;
  cv::convexHull(points, hullIndices, true);
  for (const int i : hullIndices) shape.Hull.push_back(outline[static_cast<size_t>(i)]);
  cv::Point2d a, b;
  Diameter(shape.Hull, a, b);
  shape.Length = std::hypot(b.x - a.x, b.y - a.y);
  if (shape.Length > 0) shape.Width = Extent(shape.Hull, cv::Point2d(a.y - b.y, b.x - a.x) / shape.Length);
  shape.FeretMin = NarrowestCaliper(shape.Hull);
  shape.ConvexArea = PolygonArea(shape.Hull);
  return shape;
}
