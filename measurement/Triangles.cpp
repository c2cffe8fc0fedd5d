#include "measurement/Triangles.h"

#include <algorithm>
#include <cmath>
#include <memory>

long double Det2(long double a, long double b, long double c, long double d) {
  return a * d - b * c;
}

namespace {

int32_t Third(int64_t sum) { return static_cast<int32_t>(sum / 3); }

// The cross product (p2 - p1) x (p3 - p1) exactly: the 33-bit differences
// give products of up to 66 bits.
__int128 Cross(TPoint p1, TPoint p2, TPoint p3) {
  const __int128 a = int64_t{p2.X} - p1.X, b = int64_t{p2.Y} - p1.Y;
  const __int128 c = int64_t{p3.X} - p1.X, d = int64_t{p3.Y} - p1.Y;
  return a * d - b * c;
}

int32_t OrientationOf(__int128 crossSum) { return crossSum >= 0 ? 1 : -1; }

}  // namespace

TTriangle::TTriangle(TPoint p1, TPoint p2, TPoint p3)
    : TTriangle(p1, p2, p3, OrientationOf(Cross(p1, p2, p3))) {}

TTriangle::TTriangle(TPoint p1, TPoint p2, TPoint p3, int32_t orientation)
    : P1(p1),
      P2(p2),
      P3(p3),
      CX(Third(int64_t{p1.X} + p2.X + p3.X)),
      CY(Third(int64_t{p1.Y} + p2.Y + p3.Y)),
      Orientation(orientation) {}

void TTriangle::ComputeArea(double scale) {
  const int64_t a = int64_t{P2.X} - P1.X;
  const int64_t b = int64_t{P2.Y} - P1.Y;
  const int64_t c = int64_t{P3.X} - P1.X;
  const int64_t d = int64_t{P3.Y} - P1.Y;
  const long double det = Det2(static_cast<long double>(a), static_cast<long double>(b),
                               static_cast<long double>(c), static_cast<long double>(d));
  // Positive when the triangle runs with its polygon. Built from |det| so that
  // a zero cross product (+0 or -0) always counts +0.
  long double oriented = std::fabs(det);
  if (det != 0 && (det < 0) != (Orientation < 0)) oriented = -oriented;
  Area = static_cast<double>(oriented * 0.5L * static_cast<long double>(scale));
}

TPoint FanCentre(const std::vector<TPoint>& vertices) {
  int64_t sumX = 0, sumY = 0;
  for (const TPoint& v : vertices) {
    sumX += v.X;
    sumY += v.Y;
  }
  const auto n = static_cast<int64_t>(vertices.size());
  return TPoint{static_cast<int32_t>(sumX / n), static_cast<int32_t>(sumY / n)};
}

__int128 FanCrossSum(TPoint m, const std::vector<TPoint>& vertices) {
  __int128 sum = 0;
  for (size_t i = 0; i < vertices.size(); ++i)
    sum += Cross(m, vertices[i], vertices[i + 1 < vertices.size() ? i + 1 : 0]);
  return sum;
}

int TTriangles::AddFan(const std::vector<TPoint>& vertices) {
  const TPoint m = FanCentre(vertices);
  const int32_t orientation = OrientationOf(FanCrossSum(m, vertices));
  const int32_t fan = FNextFan++;
  const int first = Count();
  for (size_t i = 0; i < vertices.size(); ++i) {
    const TPoint next = vertices[i + 1 < vertices.size() ? i + 1 : 0];
    Add(std::make_unique<TTriangle>(m, vertices[i], next, orientation)).Fan = fan;
  }
  return first;
}

void TTriangles::DeleteLastFan() {
  if (Count() == 0 || Items(Count() - 1).Fan < 0) return;
  const int32_t fan = Items(Count() - 1).Fan;
  int first = Count() - 1;
  while (first > 0 && Items(first - 1).Fan == fan) --first;
  DeleteFrom(first);
}

std::vector<std::vector<TPoint>> TTriangles::FanPolygons() const {
  std::vector<std::vector<TPoint>> polygons;
  for (int t = 0; t < Count(); ++t) {
    const TTriangle& triangle = Items(t);
    if (triangle.Fan < 0) continue;
    if (t == 0 || Items(t - 1).Fan != triangle.Fan) polygons.emplace_back();
    polygons.back().push_back(triangle.P2);
  }
  return polygons;
}

void TTriangles::AssignBalls(const TRefBalls* balls) {
  AssignFrom(0, balls);
  FAssignedTo = AcceptedBalls(balls);
  FAssigned = Count();
}

void TTriangles::AssignNewBalls(const TRefBalls* balls) {
  std::vector<TAcceptedBall> accepted = AcceptedBalls(balls);
  AssignFrom(accepted == FAssignedTo ? std::min(FAssigned, Count()) : 0, balls);
  FAssignedTo = std::move(accepted);
  FAssigned = Count();
}

void TTriangles::Clear() {
  TObjectList<TTriangle>::Clear();
  FAssigned = 0;
}

void TTriangles::DeleteFrom(int first) {
  TObjectList<TTriangle>::DeleteFrom(first);
  FAssigned = std::min(FAssigned, Count());
}

std::vector<TTriangles::TAcceptedBall> TTriangles::AcceptedBalls(const TRefBalls* balls) {
  std::vector<TAcceptedBall> accepted;
  for (int j = 0; balls && j < balls->Count(); ++j)
    if (balls->Items(j).IsBall) accepted.push_back({j, balls->Items(j).X, balls->Items(j).Y});
  return accepted;
}

void TTriangles::AssignFrom(int first, const TRefBalls* balls) {
  for (int t = first; t < Count(); ++t) {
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
