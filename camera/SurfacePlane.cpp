#include "camera/SurfacePlane.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr int kContactRounds = 8;
constexpr double kFarRelative = 0.01;    // of the camera's distance
constexpr double kLineSpread = 0.1;      // across / along the main line

using TMatrix3 = std::array<std::array<double, 3>, 3>;

// Eigenvalues (descending) and eigenvectors (columns) of a symmetric 3 x 3
// matrix by cyclic Jacobi rotations.
void Eigen3(TMatrix3 a, std::array<double, 3>& values, std::array<TVec3, 3>& vectors) {
  TMatrix3 v{};
  for (int i = 0; i < 3; ++i) v[i][i] = 1;
  for (int sweep = 0; sweep < 50; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    if (off < 1e-30) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (a[p][q] == 0) continue;
        const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
        const double t = (theta >= 0 ? 1 : -1) / (std::abs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < 3; ++k) {  // columns p, q
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {  // rows p, q
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  std::array<int, 3> order{0, 1, 2};
  std::sort(order.begin(), order.end(), [&](int i, int j) { return a[i][i] > a[j][j]; });
  for (int k = 0; k < 3; ++k) {
    const int i = order[k];
    values[k] = a[i][i];
    vectors[k] = {v[0][i], v[1][i], v[2][i]};
  }
}

TVec3 ContactPoint(const TBallOnSurface& ball, TVec3 normal) { return ball.Centre - ball.Radius * normal; }

struct TSpread {
  TVec3 Mean;
  std::array<double, 3> Values;
  std::array<TVec3, 3> Axes;
};

TSpread SpreadOf(const std::vector<TVec3>& points) {
  TSpread s;
  for (const TVec3& p : points) s.Mean = s.Mean + p;
  s.Mean = (1.0 / points.size()) * s.Mean;
  TMatrix3 m{};
  for (const TVec3& p : points) {
    const TVec3 d = p - s.Mean;
    const double c[3] = {d.X, d.Y, d.Z};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] += c[i] * c[j];
  }
  for (auto& row : m)
    for (double& c : row) c /= double(points.size());
  Eigen3(m, s.Values, s.Axes);
  return s;
}

// The plane through the used balls' contact points; the normal faces the camera.
void FitUsed(const std::vector<TBallOnSurface>& balls, TSurfacePlane& plane, TSpread& spread) {
  TVec3 normal{0, 0, -1};
  for (int round = 0; round < kContactRounds; ++round) {
    std::vector<TVec3> contacts;
    for (size_t i = 0; i < balls.size(); ++i)
      if (plane.Used[i]) contacts.push_back(ContactPoint(balls[i], normal));
    spread = SpreadOf(contacts);
    normal = spread.Axes[2];
    if (Dot(normal, spread.Mean) > 0) normal = -1.0 * normal;
  }
  plane.Normal = normal;
  plane.Offset = Dot(normal, spread.Mean);
  plane.Heights.assign(balls.size(), 0);
  for (size_t i = 0; i < balls.size(); ++i)
    plane.Heights[i] = Dot(normal, ContactPoint(balls[i], normal)) - plane.Offset;
}

double MeanRadius(const std::vector<TBallOnSurface>& balls, const std::vector<bool>& used) {
  double sum = 0;
  int n = 0;
  for (size_t i = 0; i < balls.size(); ++i)
    if (used[i]) sum += balls[i].Radius, ++n;
  return n ? sum / n : 0;
}

}  // namespace

double TSurfacePlane::TiltDegrees() const {
  return std::acos(std::min(1.0, std::abs(Normal.Z))) * 180 / std::numbers::pi;
}

double TSurfacePlane::AxisDistance() const { return Offset / Normal.Z; }

bool TSurfacePlane::Intersect(TVec3 ray, TVec3& point) const {
  const double along = Dot(Normal, ray);
  if (!(along < 0)) return false;  // parallel to the surface or pointing away from it
  point = (Offset / along) * ray;
  return true;
}

namespace {

// How far a ball's contact point may lie off the plane and still count as on it.
double FarLimit(const TBallOnSurface& ball, const TSurfacePlane& plane) {
  return std::max(ball.Radius, kFarRelative * plane.NormalDistance());
}

struct TSupport {
  int Near = 0;
  double Off = 0;  // summed distances of all balls from the plane
  bool operator>(const TSupport& other) const { return Near != other.Near ? Near > other.Near : Off < other.Off; }
};

bool SpansPlane(const TSpread& spread) {
  return std::sqrt(std::max(0.0, spread.Values[1])) >= kLineSpread * std::sqrt(std::max(0.0, spread.Values[0]));
}

// Fits the plane to the flagged balls and tells how many lie near it.
TSupport FitAndSupport(const std::vector<TBallOnSurface>& balls, TSurfacePlane& plane, TSpread& spread) {
  FitUsed(balls, plane, spread);
  TSupport support;
  for (size_t i = 0; i < balls.size(); ++i) {
    support.Near += std::abs(plane.Heights[i]) <= FarLimit(balls[i], plane);
    support.Off += std::abs(plane.Heights[i]);
  }
  return support;
}

std::vector<bool> NearFlags(const std::vector<TBallOnSurface>& balls, const TSurfacePlane& plane) {
  std::vector<bool> near(balls.size());
  for (size_t i = 0; i < balls.size(); ++i) near[i] = std::abs(plane.Heights[i]) <= FarLimit(balls[i], plane);
  return near;
}

// The three balls whose plane most balls lie near (then the least summed
// distance); every triple is tried, so bad balls never pull the choice.
std::vector<bool> BestTriple(const std::vector<TBallOnSurface>& balls) {
  const size_t n = balls.size();
  std::vector<bool> best;
  TSupport bestSupport{-1, 0};
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      for (size_t k = j + 1; k < n; ++k) {
        TSurfacePlane plane;
        plane.Used.assign(n, false);
        plane.Used[i] = plane.Used[j] = plane.Used[k] = true;
        TSpread spread;
        const TSupport support = FitAndSupport(balls, plane, spread);
        if (!SpansPlane(spread)) continue;
        if (support > bestSupport) bestSupport = support, best = plane.Used;
      }
  return best;
}

}  // namespace

TSurfacePlane FitSurfacePlane(const std::vector<TBallOnSurface>& balls) {
  TSurfacePlane plane;
  plane.Used.assign(balls.size(), true);
  plane.Heights.assign(balls.size(), 0);
  if (balls.size() < 3) {
    plane.Fault = TPlaneFault::TooFewBalls;
    return plane;
  }
  // The best triple's plane, then least squares over the balls near it until they stay the same
  TSpread spread;
  if (std::vector<bool> best = BestTriple(balls); !best.empty()) plane.Used = std::move(best);
  FitUsed(balls, plane, spread);
  for (size_t round = 0; round < balls.size(); ++round) {
    const std::vector<bool> near = NearFlags(balls, plane);
    if (near == plane.Used || std::count(near.begin(), near.end(), true) < 3) break;
    plane.Used = near;
    FitUsed(balls, plane, spread);
  }
  const double across = std::sqrt(std::max(0.0, spread.Values[1]));
  if (!SpansPlane(spread) || across < 2 * MeanRadius(balls, plane.Used))
    plane.Fault = TPlaneFault::OnOneLine;
  return plane;
}
