#include "regions/PixelEdges.h"

#include <opencv2/imgproc.hpp>
#include <set>
#include <utility>

namespace {

// Clockwise on screen: east, south, west, north.
const cv::Point kStep[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
// The pixel right of the edge leaving a corner in each direction, from the corner.
const cv::Point kRightPixel[4] = {{0, 0}, {-1, 0}, {-1, -1}, {0, -1}};

}  // namespace

std::vector<cv::Point> PixelEdgeCorners(const cv::Mat1b& mask, cv::Point start, bool eightConnected) {
  // Inputs
  std::vector<cv::Point> corners;
  if (!cv::Rect(1, 1, mask.cols - 2, mask.rows - 2).contains(start)) return corners;
  auto set = [&mask](cv::Point p) { return mask(p) != 0; };
  // Any other start might lie inside the part, where no walk comes back
  if (!set(start) || set(start - cv::Point(0, 1)) || set(start - cv::Point(1, 0))) return corners;
  // Along the edges with the part on the right, from the start pixel's top
  // left corner eastward; that corner has no other part pixel, so the walk
  // ends there
  cv::Point corner = start;
  int direction = 0;
  do {
    const bool aheadRight = set(corner + kRightPixel[direction]);
    const bool aheadLeft = set(corner + kRightPixel[(direction + 3) % 4]);
    int next = direction;
    if (aheadLeft && (aheadRight || eightConnected))
      next = (direction + 3) % 4;  // the part goes on to the left
    else if (!aheadRight)
      next = (direction + 1) % 4;  // it ends ahead
    if (next != direction || corners.empty()) corners.push_back(corner);
    direction = next;
    corner += kStep[direction];
  } while (corner != start);
  return corners;
}

std::vector<cv::Point> SimplifiedCorners(const std::vector<cv::Point>& corners, double tolerance) {
  // The unit edges' midpoints, in doubled coordinates
  std::vector<cv::Point> midpoints;
  for (size_t i = 0; i < corners.size(); ++i) {
    const cv::Point from = corners[i], to = corners[(i + 1) % corners.size()];
    const cv::Point step((to.x > from.x) - (to.x < from.x), (to.y > from.y) - (to.y < from.y));
    for (cv::Point at = from; at != to; at += step) midpoints.push_back(2 * at + step);
  }
  // The corners between two runs of 2 edges or more: a shape's own corners,
  // not a staircase's steps
  std::set<std::pair<int, int>> shapeCorners;
  const size_t n = corners.size();
  auto run = [&corners, n](size_t i) { return cv::norm(corners[(i + 1) % n] - corners[i]); };
  for (size_t i = 0; i < n; ++i)
    if (run(i) >= 2 && run((i + n - 1) % n) >= 2) shapeCorners.emplace(corners[i].x, corners[i].y);
  // Simplified within half the tolerance (doubled coordinates); the step to
  // an edge's end adds at most the other half
  std::vector<cv::Point> chosen;
  cv::approxPolyDP(midpoints, chosen, tolerance, true);
  // Each chosen midpoint's edge end: a shape's corner where there is one,
  // else the left or top end (a horizontal edge's midpoint has an odd x, a
  // vertical one's an odd y)
  std::vector<cv::Point> simple;
  simple.reserve(chosen.size());
  for (const cv::Point& m : chosen) {
    const cv::Point first((m.x - (m.x & 1)) / 2, (m.y - (m.y & 1)) / 2);
    const cv::Point second((m.x + (m.x & 1)) / 2, (m.y + (m.y & 1)) / 2);
    simple.push_back(shapeCorners.count({second.x, second.y}) ? second : first);
  }
  return simple;
}
