#include "camera/BallCone.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr size_t kMinPixels = 8;
constexpr int kDraws = 200;             // triples of places tried
constexpr int kRefits = 2;
constexpr double kTrustedShare = 0.6;   // of the places on the cone
constexpr double kTrustedRms = 0.6;     // of the tolerance
constexpr double kRimFloor = 0.2;       // loaded pixels: a tenth of a halved one, twice for the two sides

// Solves the symmetric 3 x 3 system m w = b by Cramer's rule; false when singular.
bool Solve3(const double m[3][3], const double b[3], double w[3]) {
  auto det = [](const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double d = det(m);
  if (!(std::abs(d) > 0) || !std::isfinite(d)) return false;
  for (int k = 0; k < 3; ++k) {
    double mk[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) mk[i][j] = j == k ? b[i] : m[i][j];
    w[k] = det(mk) / d;
  }
  return true;
}

// The cone of r . w = 1; none behind the camera or with no opening.
std::optional<TBallCone> ConeOf(const double w[3]) {
  const TVec3 wv{w[0], w[1], w[2]};
  const double length = Length(wv);
  if (!(length > 1) || wv.Z <= 0) return std::nullopt;
  TBallCone cone;
  cone.Axis = (1.0 / length) * wv;
  cone.HalfAngle = std::acos(1.0 / length);
  return cone;
}

// The cone through three rays exactly.
std::optional<TBallCone> ConeThrough(TVec3 a, TVec3 b, TVec3 c) {
  const double m[3][3] = {{a.X, a.Y, a.Z}, {b.X, b.Y, b.Z}, {c.X, c.Y, c.Z}};
  const double one[3] = {1, 1, 1};
  double w[3];
  if (!Solve3(m, one, w)) return std::nullopt;
  return ConeOf(w);
}

std::vector<bool> NearFlags(const TBallCone& cone, const std::vector<TVec3>& rays, double focal, double tolerance,
                            double inward, int& near) {
  std::vector<bool> flags(rays.size());
  near = 0;
  for (size_t i = 0; i < rays.size(); ++i) {
    const double off = OffsetPixels(cone, rays[i], focal);
    near += flags[i] = off <= tolerance && off >= -inward;
  }
  return flags;
}

// Fixed draws (a linear congruential sequence): the same fit on every run.
uint32_t NextDraw(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// The cone through three places that most places lie near.
std::optional<TBallCone> MostSupported(const std::vector<TVec3>& rays, double focal, double tolerance) {
  std::optional<TBallCone> best;
  int bestNear = 0;
  uint32_t state = 12345;
  const uint32_t n = uint32_t(rays.size());
  for (int draw = 0; draw < kDraws; ++draw) {
    const uint32_t i = NextDraw(state) % n, j = NextDraw(state) % n, k = NextDraw(state) % n;
    if (i == j || j == k || i == k) continue;
    const auto cone = ConeThrough(rays[i], rays[j], rays[k]);
    if (!cone) continue;
    int near = 0;
    NearFlags(*cone, rays, focal, tolerance, tolerance, near);
    if (near > bestNear) best = cone, bestNear = near;
  }
  return best;
}

}  // namespace

std::vector<TVec3> PlaceRays(const std::vector<TSubPixel>& places, const TCamera& camera) {
  std::vector<TVec3> rays;
  rays.reserve(places.size());
  for (const TSubPixel& p : places) rays.push_back(Unit(camera.HalvedRay(p.X, p.Y)));
  return rays;
}

std::optional<TBallCone> FitCone(const std::vector<TVec3>& rays, const std::vector<bool>& use) {
  double m[3][3] = {}, b[3] = {};
  int used = 0;
  for (size_t i = 0; i < rays.size(); ++i) {
    if (!use[i]) continue;
    const double r[3] = {rays[i].X, rays[i].Y, rays[i].Z};
    for (int j = 0; j < 3; ++j) {
      b[j] += r[j];
      for (int k = 0; k < 3; ++k) m[j][k] += r[j] * r[k];
    }
    ++used;
  }
  double w[3];
  if (used < int(kMinPixels) || !Solve3(m, b, w)) return std::nullopt;
  auto cone = ConeOf(w);
  if (cone) cone->Pixels = used;
  return cone;
}

double OffsetPixels(const TBallCone& cone, TVec3 ray, double focal) {
  const double angle = std::acos(std::min(1.0, Dot(ray, cone.Axis)));
  return (angle - cone.HalfAngle) * focal / (cone.Axis.Z * cone.Axis.Z);
}

TVec3 TBallCone::Centre(double radius) const { return (radius / std::sin(HalfAngle)) * Axis; }

double TBallCone::PixelDiameter(double focal) const {
  // Across the radial direction the outline spans 2 F sin a / sqrt(cos^2 t - sin^2 a).
  const double s = std::sin(HalfAngle);
  return 2 * focal * s / std::sqrt(Axis.Z * Axis.Z - s * s);
}

bool TBallCone::Trusted(double tolerance) const {
  return InlierShare() >= kTrustedShare && RmsPixels <= kTrustedRms * tolerance;
}

double TBallCone::HalfAngleError(double focal) const {
  const double spread = Pixels > 0 ? RmsPixels / std::sqrt(double(Pixels)) : RmsPixels;
  return std::max(spread, kRimFloor) * Axis.Z * Axis.Z / focal;
}

std::optional<TBallCone> FitBallCone(const std::vector<TSubPixel>& outline, const TCamera& camera, double tolerance) {
  return FitBallCone(outline, camera, tolerance, tolerance);
}

std::optional<TBallCone> FitBallCone(const std::vector<TSubPixel>& outline, const TCamera& camera, double tolerance,
                                     double inward) {
  if (outline.size() < kMinPixels || !(camera.F > 0)) return std::nullopt;
  const std::vector<TVec3> rays = PlaceRays(outline, camera);
  // The best supported cone of three places, then least squares over its near places
  auto cone = MostSupported(rays, camera.F, tolerance);
  if (!cone) return std::nullopt;
  int near = 0;
  std::vector<bool> use = NearFlags(*cone, rays, camera.F, tolerance, inward, near);
  for (int round = 0; round < kRefits; ++round) {
    const auto refit = FitCone(rays, use);
    if (!refit) return std::nullopt;
    cone = refit;
    use = NearFlags(*cone, rays, camera.F, tolerance, inward, near);
    if (near < int(kMinPixels)) return std::nullopt;
  }
  if (const auto refit = FitCone(rays, use)) cone = refit;
  double sum = 0;
  for (size_t i = 0; i < rays.size(); ++i)
    if (use[i]) sum += std::pow(OffsetPixels(*cone, rays[i], camera.F), 2);
  cone->RmsPixels = std::sqrt(sum / cone->Pixels);
  cone->Places = int(rays.size());
  cone->Kept = std::move(use);
  return cone;
}
