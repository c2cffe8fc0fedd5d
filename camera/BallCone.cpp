#include "camera/BallCone.h"

#include <cmath>

namespace {

constexpr size_t kMinPixels = 8;
constexpr double kOutlierPixels = 1.5;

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

// Least squares of r . w = 1 over the rays whose flag is set.
std::optional<TBallCone> FitRays(const std::vector<TVec3>& rays, const std::vector<bool>& use) {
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
  const TVec3 wv{w[0], w[1], w[2]};
  const double length = Length(wv);
  if (!(length > 1) || wv.Z <= 0) return std::nullopt;  // no cone in front of the camera
  TBallCone cone;
  cone.Axis = (1.0 / length) * wv;
  cone.HalfAngle = std::acos(1.0 / length);
  cone.Pixels = used;
  return cone;
}

// Angle of each ray off the cone's surface, in loaded pixels at the axis.
double OffsetPixels(const TBallCone& cone, TVec3 ray, double focal) {
  const double angle = std::acos(std::min(1.0, Dot(ray, cone.Axis)));
  return (angle - cone.HalfAngle) * focal / (cone.Axis.Z * cone.Axis.Z);
}

}  // namespace

TVec3 TBallCone::Centre(double radius) const { return (radius / std::sin(HalfAngle)) * Axis; }

double TBallCone::PixelDiameter(double focal) const {
  // Across the radial direction the outline spans 2 F sin a / sqrt(cos^2 t - sin^2 a).
  const double s = std::sin(HalfAngle);
  return 2 * focal * s / std::sqrt(Axis.Z * Axis.Z - s * s);
}

std::optional<TBallCone> FitBallCone(const std::vector<TSubPixel>& outline, const TCamera& camera) {
  if (outline.size() < kMinPixels || !(camera.F > 0)) return std::nullopt;
  std::vector<TVec3> rays;
  rays.reserve(outline.size());
  for (const TSubPixel& p : outline) rays.push_back(Unit(camera.HalvedRay(p.X, p.Y)));
  std::vector<bool> use(rays.size(), true);
  auto cone = FitRays(rays, use);
  if (!cone) return std::nullopt;
  // Second fit without the pixels far off the first
  for (size_t i = 0; i < rays.size(); ++i)
    use[i] = std::abs(OffsetPixels(*cone, rays[i], camera.F)) <= kOutlierPixels;
  if (auto refit = FitRays(rays, use)) cone = refit;
  double sum = 0;
  for (size_t i = 0; i < rays.size(); ++i)
    if (use[i]) sum += std::pow(OffsetPixels(*cone, rays[i], camera.F), 2);
  cone->RmsPixels = std::sqrt(sum / cone->Pixels);
  return cone;
}
