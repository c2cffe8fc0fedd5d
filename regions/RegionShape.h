#pragma once
// Size and shape of an outline as the common image-analysis tools measure
// them, in the units of its points: calipers over its convex hull.
#include <opencv2/core.hpp>
#include <vector>

struct TOutlineShape {
  double Length = 0;      // the largest distance between two outline points (maximum Feret diameter)
  double Width = 0;       // the extent across Length's direction
  double FeretMin = 0;    // the smallest caliper width
  double ConvexArea = 0;  // the convex hull's area
  std::vector<cv::Point2d> Hull;  // the hull's vertices, in the outline's turning sense
};

// Nothing for fewer than two points.
TOutlineShape OutlineShape(const std::vector<cv::Point2d>& outline);

// The polygon's length with every corner cut: each edge left `cut` from
// each end (half its length at most) and the cut points joined. An outline
// along pixel edges steps to and fro across the curve it follows, which
// lengthens it by a few percent; across short steps the cuts meet in their
// middles, where those detours cancel, while a real corner loses only a
// little of its tip.
double SmoothedPerimeter(const std::vector<cv::Point2d>& polygon, double cut);

// The area a simple polygon encloses, whichever way it turns.
double PolygonArea(const std::vector<cv::Point2d>& polygon);
