#include "measurement/FanPerimeter.h"

#include <cmath>

namespace {

double EdgeLength(TPoint a, TPoint b) { return std::hypot(static_cast<double>(b.X) - a.X, static_cast<double>(b.Y) - a.Y); }

}  // namespace

double ScaledPerimeter(const TTriangles& triangles, const TRefBalls& balls, int first, int end) {
  double perimeter = 0;
  for (int t = first; t < end; ++t) {
    const TTriangle& triangle = triangles[t];
    perimeter += EdgeLength(triangle.P2, triangle.P3) * std::sqrt(balls[triangle.BallIndex].Scale);
  }
  return perimeter;
}

double ScaledPerimeter(const TTriangles& fan, const TRefBalls& balls) {
  return ScaledPerimeter(fan, balls, 0, fan.Count());
}

double ScaledPerimeter(const std::vector<TPoint>& polygon, double scale) {
  double perimeter = 0;
  for (size_t i = 0; i < polygon.size(); ++i)
    perimeter += EdgeLength(polygon[i], polygon[(i + 1) % polygon.size()]) * std::sqrt(scale);
  return perimeter;
}
