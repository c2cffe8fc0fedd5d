#include "camera/BallRim.h"

#include "camera/RimProfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double kStep = 0.25;      // pixels between profile samples
constexpr int kFallSamples = 4;     // a fall is measured over one pixel
constexpr double kSide = 2.0;       // pixels outside the rim where the surroundings' level is read
constexpr double kNear = 2, kFar = 4;  // pixels inside the rim where the ball's level is read
constexpr double kGamma = 2.2;      // the picture's encoding, undone: blur mixes light linearly
constexpr int kLevelRounds = 2;
constexpr double kInner = 0.7;      // search from this share of the ball's radius ...
constexpr double kOuter = 1.45;     // ... to this one (elongated outlines included)
constexpr double kStrong = 0.5;     // share of the ray's largest fall a rim's fall reaches
constexpr int kMinRays = 48, kMaxRays = 360;
constexpr int kPasses = 2;
constexpr double kFaintRim = 0.6;   // of the ball's median contrast: less is no rim to trust
constexpr double kLeastFitted = 0.5;  // share of the rays the shading model must fit

// Otsu's threshold of the red channel inside the border's box: ball against
// ground and shadow. Also the bright pixels' middle and the radius of a disc
// of their area. False when the box holds no bright part.
bool BrightMiddle(const TBitmap& picture, const std::vector<TPoint>& border, TSubPixel& middle, double& radius) {
  int x0 = picture.Width(), y0 = picture.Height(), x1 = -1, y1 = -1;
  for (const TPoint& p : border) {
    x0 = std::min(x0, p.X), y0 = std::min(y0, p.Y), x1 = std::max(x1, p.X), y1 = std::max(y1, p.Y);
  }
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, picture.Width() - 1), y1 = std::min(y1, picture.Height() - 1);
  if (x1 < x0 || y1 < y0) return false;
  std::array<double, 256> histogram{};
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) ++histogram[picture.ScanLine(y)[3 * x + 2]];
  // The split that parts the two classes most
  double total = 0, weighted = 0;
  for (int v = 0; v < 256; ++v) total += histogram[v], weighted += v * histogram[v];
  double below = 0, belowWeighted = 0, best = -1;
  int threshold = 0;
  for (int v = 0; v < 255; ++v) {
    below += histogram[v], belowWeighted += v * histogram[v];
    const double above = total - below;
    if (below == 0 || above == 0) continue;
    const double gap = belowWeighted / below - (weighted - belowWeighted) / above;
    const double between = below * above * gap * gap;
    if (between > best) best = between, threshold = v;
  }
  double sx = 0, sy = 0, count = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (picture.ScanLine(y)[3 * x + 2] > threshold) sx += x, sy += y, ++count;
  if (count == 0) return false;
  middle = {sx / count, sy / count};
  radius = std::sqrt(count / std::numbers::pi);
  return true;
}

// Where the profile crosses the level nearest to sample at, within reach
// samples, by linear interpolation; NaN when it does not.
double NearestCrossing(const std::vector<double>& profile, int at, int reach, double level) {
  for (int d = 0; d <= reach; ++d)
    for (const int i : {at - d, at + d - 1}) {
      if (i < 0 || i + 1 >= int(profile.size())) continue;
      const double a = profile[i] - level, b = profile[i + 1] - level;
      if (a == 0) return i;
      if ((a > 0) != (b > 0)) return i + a / (a - b);
    }
  return NAN;
}

// Profile value at a distance (pixels), linear between samples.
double At(const std::vector<double>& profile, double s) {
  const double x = std::clamp(s / kStep, 0.0, double(profile.size() - 1));
  const int i = std::min(int(x), int(profile.size()) - 2);
  return profile[i] + (x - i) * (profile[i + 1] - profile[i]);
}

// The ball's brightness right at its rim, e from the start: near the rim a
// sphere's shading is linear in its normal's component toward the camera,
// sqrt(1 - (s / e)^2), which two places inside give and which is 0 at the rim.
double RimLevel(const std::vector<double>& light, double e) {
  const double s1 = e - kNear, s2 = e - kFar;
  if (s2 <= 0) return At(light, std::max(0.0, s1));
  const double n1 = std::sqrt(1 - (s1 / e) * (s1 / e)), n2 = std::sqrt(1 - (s2 / e) * (s2 / e));
  const double b1 = At(light, s1), b2 = At(light, s2);
  // extrapolated at most half-way down to the surroundings: blur reaches the inner places too
  const double outside = At(light, e + kSide);
  return std::max((b1 * n2 - b2 * n1) / (n2 - n1), outside + 0.5 * (b1 - outside));
}

// One ray's profile in linear light and its half-way place, NaN when it finds no rim.
struct TRimRay {
  double DX = 0, DY = 0;
  std::vector<double> Light;
  double HalfWay = NAN;
};

TRimRay RimAlong(const TBitmap& picture, TSubPixel start, double dx, double dy, double radius) {
  TRimRay ray{dx, dy, {}, NAN};
  const int inner = int(kInner * radius / kStep), outer = int((kOuter * radius + 2 * kSide) / kStep);
  std::vector<double> profile(outer + 1);
  for (int i = 0; i <= outer; ++i)
    if (!RedAt(picture, start.X + i * kStep * dx, start.Y + i * kStep * dy, profile[i])) return ray;
  // The outermost strong fall in the search range
  const int side = int(kSide / kStep), last = outer - side - kFallSamples;
  double largest = 0;
  for (int i = inner; i <= last; ++i) largest = std::max(largest, profile[i] - profile[i + kFallSamples]);
  if (!(largest > 0)) return ray;
  int rim = -1;
  for (int i = last; i >= inner && rim < 0; --i) {
    const double fall = profile[i] - profile[i + kFallSamples];
    if (fall < kStrong * largest) continue;
    // the top of that fall, inward
    while (i - 1 >= inner && profile[i - 1] - profile[i - 1 + kFallSamples] > profile[i] - profile[i + kFallSamples]) --i;
    rim = i + kFallSamples / 2;
  }
  if (rim - side < 0 || rim + side > outer) return ray;
  // Half-way, in linear light, between the ball's level at the rim and the level just outside
  ray.Light.resize(profile.size());
  for (size_t i = 0; i < profile.size(); ++i) ray.Light[i] = std::pow(profile[i] / 255, kGamma);
  double e = rim * kStep;
  for (int round = 0; round < kLevelRounds && std::isfinite(e); ++round) {
    const double outside = At(ray.Light, e + kSide);
    const double level = (RimLevel(ray.Light, e) + outside) / 2;
    e = NearestCrossing(ray.Light, int(std::lround(e / kStep)), side, level) * kStep;
  }
  ray.HalfWay = e;
  return ray;
}

std::vector<TRimRay> RaysFrom(const TBitmap& picture, TSubPixel middle, double radius) {
  const int count = std::clamp(int(std::lround(3 * std::numbers::pi * radius)), kMinRays, kMaxRays);
  std::vector<TRimRay> rays;
  rays.reserve(count);
  for (int k = 0; k < count; ++k) {
    const double a = 2 * std::numbers::pi * k / count;
    TRimRay ray = RimAlong(picture, middle, std::cos(a), std::sin(a), radius);
    if (std::isfinite(ray.HalfWay)) rays.push_back(std::move(ray));
  }
  return rays;
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// The rays' half-way places moved where the blurred shading puts the rim:
// the lens's blur is one for the whole ball, the median of each ray's own.
// Rays where the ball hardly stands out (its unlit side against its own
// shadow) are left out: there the rim follows the shading, not the ball's
// edge. A ray the model does not fit keeps its half-way place, and so does
// every ray when most do not fit: no lit sphere's picture.
void FitRims(std::vector<TRimRay>& rays) {
  std::vector<double> blurs, contrasts;
  for (const TRimRay& r : rays)
    if (const TRimFit fit = FitRimShape(r.Light, kStep, r.HalfWay, r.HalfWay); std::isfinite(fit.Rim))
      blurs.push_back(fit.Blur), contrasts.push_back(fit.Contrast);
  if (blurs.size() < kLeastFitted * rays.size()) return;
  const double blur = Median(blurs), least = kFaintRim * Median(contrasts);
  for (TRimRay& r : rays) {
    const TRimFit fit = FitRim(r.Light, kStep, r.HalfWay, r.HalfWay, kGamma, blur);
    if (std::isfinite(fit.Rim)) r.HalfWay = fit.Contrast >= least ? fit.Rim : NAN;
  }
  std::erase_if(rays, [](const TRimRay& r) { return !std::isfinite(r.HalfWay); });
}

std::vector<TSubPixel> PlacesOf(const std::vector<TRimRay>& rays, TSubPixel middle) {
  std::vector<TSubPixel> rim;
  rim.reserve(rays.size());
  for (const TRimRay& r : rays) rim.push_back({middle.X + r.HalfWay * r.DX, middle.Y + r.HalfWay * r.DY});
  return rim;
}

}  // namespace

std::vector<TSubPixel> BallRim(const TBitmap& picture, const std::vector<TPoint>& border) {
  TSubPixel middle;
  double radius = 0;
  if (border.empty() || !BrightMiddle(picture, border, middle, radius)) return {};
  std::vector<TSubPixel> rim;
  for (int pass = 0; pass < kPasses; ++pass) {
    std::vector<TRimRay> rays = RaysFrom(picture, middle, radius);
    if (rays.empty()) return {};
    if (pass + 1 == kPasses) {
      FitRims(rays);
      return PlacesOf(rays, middle);
    }
    rim = PlacesOf(rays, middle);
    // The next pass starts from the middle of the rim's places, at their mean distance
    TSubPixel sum;
    for (const TSubPixel& p : rim) sum.X += p.X, sum.Y += p.Y;
    middle = {sum.X / rim.size(), sum.Y / rim.size()};
    double distance = 0;
    for (const TSubPixel& p : rim) distance += std::hypot(p.X - middle.X, p.Y - middle.Y);
    radius = distance / rim.size();
  }
  return rim;
}
