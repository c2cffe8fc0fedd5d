#include "measurement/Triangles.h"

#include <cmath>

long double Det2(long double a, long double b, long double c, long double d) {
  return a * d - b * c;
}

namespace {
int32_t Third(int64_t sum) { return static_cast<int32_t>(sum / 3); }
}  // namespace

TTriangle::TTriangle(TPoint p1, TPoint p2, TPoint p3)
    : P1(p1),
      P2(p2),
      P3(p3),
      CX(Third(int64_t{p1.X} + p2.X + p3.X)),
      CY(Third(int64_t{p1.Y} + p2.Y + p3.Y)) {}

void TTriangle::ComputeArea(double scale) {
  const int64_t a = int64_t{P2.X} - P1.X;
  const int64_t b = int64_t{P2.Y} - P1.Y;
  const int64_t c = int64_t{P3.X} - P1.X;
  const int64_t d = int64_t{P3.Y} - P1.Y;
  const long double det = Det2(static_cast<long double>(a), static_cast<long double>(b),
                               static_cast<long double>(c), static_cast<long double>(d));
  Area = static_cast<double>(std::fabs(det) * 0.5L * static_cast<long double>(scale));
}

void TTriangles::AssignBalls(const TRefBalls* balls) {
  for (int t = 0; t < Count(); ++t) {
    TTriangle& triangle = Items(t);
    const TPoint centroid{triangle.CX, triangle.CY};
    int32_t taken = -1;
    double takenDistance = 0;
    for (int j = 0; balls && j < balls->Count(); ++j) {
      const TRefBall& ball = balls->Items(j);
      if (!ball.IsBall) continue;
      const double d = PointDistance(centroid, TPoint{ball.X, ball.Y});
      if (taken < 0 || d < takenDistance) {
        taken = j;
        takenDistance = d;
      }
    }
    triangle.BallIndex = taken;
  }
}

double TTriangles::TotalArea() const {
  double total = 0;
  for (int t = 0; t < Count(); ++t) total += Items(t).Area;
  return total;
}
