#include "detection/BallOutline.h"

#include "detection/BallOutlineProfile.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Rays: about one per outline pixel, within bounds.
constexpr int MinRays = 24;
constexpr int MaxRays = 1024;
// Profiles are sampled every quarter pixel; the fall is measured across one pixel.
constexpr double SampleStep = 0.25;
constexpr int FallSpan = 4;  // samples per pixel
// A rim falls by at least this much per pixel in the red channel.
constexpr double MinFall = 6;
// The first pass looks this far (share of the radius) either side of the guess, later passes closer.
constexpr double FirstReach = 0.3;
constexpr double LaterReach = 0.08;
constexpr int Passes = 3;
constexpr size_t MinPlaces = 12;
// A rim seen by at least half the rays, all within a pixel (or 15 % of the
// radius) of the circle; scattered places are texture, not a rim, and a
// long shape is no ball. A ball far off the picture's centre of a wide lens
// is an ellipse (1 : 1.35 in the corner at 24 mm, 7 % either side).
constexpr double RimTolerance = 0.1;
// The light across the rim is read this far either side of the fitted circle.
constexpr double ProfileReach = 4;

// Red channel of a 24- or 32-bit picture, bilinearly interpolated; the
// rays read it a few hundred thousand times for a large ball, so its rows
// are reached without Qt's checks.
class TRedChannel {
 public:
  explicit TRedChannel(const TBitmap& picture)
      : FImage(picture.Image().format() == QImage::Format_BGR888 || picture.Image().format() == QImage::Format_RGB32
                   ? picture.Image()
                   : picture.Image().convertToFormat(QImage::Format_BGR888)),
        FBits(FImage.constBits()),
        FLine(FImage.bytesPerLine()),
        FWidth(FImage.width()),
        FHeight(FImage.height()),
        FStep(FImage.format() == QImage::Format_RGB32 ? 4 : 3) {}

  bool Inside(double x, double y) const { return x >= 0 && y >= 0 && x <= FWidth - 1.0 && y <= FHeight - 1.0; }
  // The pixel's own value; (x, y) must lie inside.
  double Pixel(int x, int y) const { return Red(x, y); }
  // (x, y) must lie inside.
  double At(double x, double y) const {
    const int x0 = std::min(static_cast<int>(x), FWidth - 2 < 0 ? 0 : FWidth - 2);
    const int y0 = std::min(static_cast<int>(y), FHeight - 2 < 0 ? 0 : FHeight - 2);
    const int x1 = std::min(x0 + 1, FWidth - 1), y1 = std::min(y0 + 1, FHeight - 1);
    const double fx = x - x0, fy = y - y0;
    const double top = Red(x0, y0) + (Red(x1, y0) - Red(x0, y0)) * fx;
    const double bottom = Red(x0, y1) + (Red(x1, y1) - Red(x0, y1)) * fx;
    return top + (bottom - top) * fy;
  }

 private:
  double Red(int x, int y) const { return FBits[static_cast<ptrdiff_t>(y) * FLine + FStep * x + 2]; }
  QImage FImage;
  const uchar* FBits;
  qsizetype FLine;
  int FWidth, FHeight, FStep;
};

struct TPlace {
  double X, Y;
  int Ray;
};

// Along one ray, the distance from the centre where the red channel falls
// fastest between from and to; none when the profile leaves the picture or
// shows no rim.
std::optional<double> RimOnRay(const TRedChannel& red, const TBallCircle& c, double cosA, double sinA,
                               double from, double to, std::vector<double>& profile) {
  // Each coordinate moves one way along the ray, so all its samples lie
  // inside when the first and the last do.
  int n = 0;
  double last = from;
  for (double t = from; t <= to; t += SampleStep, ++n) last = t;
  if (!red.Inside(c.X + from * cosA, c.Y + from * sinA) || !red.Inside(c.X + last * cosA, c.Y + last * sinA))
    return std::nullopt;
  profile.resize(static_cast<size_t>(n));
  double t = from;
  for (int k = 0; k < n; ++k, t += SampleStep) profile[k] = red.At(c.X + t * cosA, c.Y + t * sinA);
  int best = -1;
  double bestFall = MinFall;
  for (int k = FallSpan / 2; k + FallSpan / 2 < n; ++k) {
    const double fall = profile[k - FallSpan / 2] - profile[k + FallSpan / 2];
    if (fall > bestFall) {
      bestFall = fall;
      best = k;
    }
  }
  if (best < 0) return std::nullopt;
  // Parabola through the fall at the best sample and its neighbours.
  double offset = 0;
  if (best - 1 >= FallSpan / 2 && best + 1 + FallSpan / 2 < n) {
    const double l = profile[best - 1 - FallSpan / 2] - profile[best - 1 + FallSpan / 2];
    const double r = profile[best + 1 - FallSpan / 2] - profile[best + 1 + FallSpan / 2];
    const double curvature = l - 2 * bestFall + r;
    if (curvature < 0) offset = std::clamp(0.5 * (l - r) / curvature, -0.5, 0.5);
  }
  return from + (best + offset) * SampleStep;
}

// Least-squares circle through the places (algebraic fit, centred for precision).
std::optional<TBallCircle> FitCircle(const std::vector<TPlace>& places) {
  if (places.size() < 3) return std::nullopt;
  double mx = 0, my = 0;
  for (const TPlace& p : places) mx += p.X, my += p.Y;
  mx /= places.size();
  my /= places.size();
  double suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
  for (const TPlace& p : places) {
    const double u = p.X - mx, v = p.Y - my;
    suu += u * u, svv += v * v, suv += u * v;
    suuu += u * u * u, svvv += v * v * v, suvv += u * v * v, svuu += v * u * u;
  }
  const double det = suu * svv - suv * suv;
  if (!(std::abs(det) > 0)) return std::nullopt;
  const double bu = 0.5 * (suuu + suvv), bv = 0.5 * (svvv + svuu);
  const double uc = (bu * svv - bv * suv) / det, vc = (suu * bv - suv * bu) / det;
  const double r2 = uc * uc + vc * vc + (suu + svv) / places.size();
  return TBallCircle{mx + uc, my + vc, std::sqrt(r2)};
}

double Residual(const TPlace& p, const TBallCircle& c) { return std::hypot(p.X - c.X, p.Y - c.Y) - c.Radius; }

// Places far off the first fit are left out, then the circle is fitted again.
std::optional<TBallCircle> RobustCircle(std::vector<TPlace> places) {
  std::optional<TBallCircle> fit = FitCircle(places);
  for (int round = 0; round < 2 && fit; ++round) {
    std::vector<double> off;
    for (const TPlace& p : places) off.push_back(std::abs(Residual(p, *fit)));
    std::vector<double> sorted = off;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double limit = std::max(0.5, 3 * sorted[sorted.size() / 2]);
    std::vector<TPlace> kept;
    for (size_t k = 0; k < places.size(); ++k)
      if (off[k] <= limit) kept.push_back(places[k]);
    if (kept.size() < MinPlaces) return std::nullopt;
    places.swap(kept);
    fit = FitCircle(places);
  }
  return fit;
}

bool SeenAllRound(const std::vector<TPlace>& places, const TBallCircle& c, int rays) {
  const double tolerance = std::max(1.0, RimTolerance * c.Radius);
  const auto near = std::count_if(places.begin(), places.end(),
                                  [&](const TPlace& p) { return std::abs(Residual(p, c)) <= tolerance; });
  return 2 * near >= rays;
}

// Which rays found the rim on the circle; the others crossed something else.
std::vector<bool> RaysOnRim(const std::vector<TPlace>& places, const TBallCircle& c, int rays) {
  const double tolerance = std::max(1.0, RimTolerance * c.Radius);
  std::vector<bool> onRim(rays, false);
  for (const TPlace& p : places) onRim[p.Ray] = std::abs(Residual(p, c)) <= tolerance;
  return onRim;
}

// The pixels within reach of the circle's outline, in the directions of the rays on the rim.
std::vector<TRimSample> RimSamples(const TRedChannel& red, const TBallCircle& c, const std::vector<bool>& onRim) {
  std::vector<TRimSample> samples;
  const double outer = c.Radius + ProfileReach, inner = std::max(0.0, c.Radius - ProfileReach);
  const int rays = static_cast<int>(onRim.size());
  for (int y = static_cast<int>(std::ceil(c.Y - outer)); y <= static_cast<int>(std::floor(c.Y + outer)); ++y)
    for (int x = static_cast<int>(std::ceil(c.X - outer)); x <= static_cast<int>(std::floor(c.X + outer)); ++x) {
      const double dx = x - c.X, dy = y - c.Y, d2 = dx * dx + dy * dy;
      if (d2 > outer * outer || d2 < inner * inner || !red.Inside(x, y)) continue;
      const double angle = std::atan2(dy, dx);
      const int ray = static_cast<int>(std::lround(angle / (2 * std::numbers::pi) * rays) + rays) % rays;
      if (onRim[ray]) samples.push_back({std::sqrt(d2), angle, red.Pixel(x, y)});
    }
  return samples;
}

}  // namespace

TBallCircle FitBallOutline(const TBitmap& picture, TBallCircle guess) {
  return FindBallOutline(picture, guess).value_or(guess);
}

std::optional<TBallCircle> FindBallOutline(const TBitmap& picture, TBallCircle guess) {
  if (picture.Empty() || !(guess.Radius > 0)) return std::nullopt;
  const TRedChannel red(picture);
  TBallCircle circle = guess;
  std::vector<double> profile;
  std::vector<TPlace> places;
  int rays = MinRays;
  bool found = false;
  for (int pass = 0; pass < Passes; ++pass) {
    const double reach = circle.Radius * (pass == 0 ? FirstReach : LaterReach) + 2;
    const double from = std::max(0.0, circle.Radius - reach), to = circle.Radius + reach;
    rays = std::clamp(static_cast<int>(std::lround(2 * std::numbers::pi * circle.Radius)), MinRays, MaxRays);
    places.clear();
    for (int k = 0; k < rays; ++k) {
      const double angle = 2 * std::numbers::pi * k / rays;
      const double cosA = std::cos(angle), sinA = std::sin(angle);
      if (const std::optional<double> t = RimOnRay(red, circle, cosA, sinA, from, to, profile))
        places.push_back({circle.X + *t * cosA, circle.Y + *t * sinA, k});
    }
    // Most of the rim must be seen; a ball cut by the picture's edge keeps what it has.
    if (places.size() < std::max(MinPlaces, static_cast<size_t>(rays) / 2)) break;
    const std::optional<TBallCircle> fit = RobustCircle(places);
    if (!fit || !SeenAllRound(places, *fit, rays)) break;
    circle = *fit;
    found = true;
  }
  if (!found) return std::nullopt;
  // The radius from the light across the rim where the rays saw it.
  const std::vector<TRimSample> samples = RimSamples(red, circle, RaysOnRim(places, circle, rays));
  circle.Radius = ProfileRadius(samples, circle.Radius, ProfileReach).value_or(circle.Radius);
  return circle;
}

std::vector<TPoint> CirclePixels(const TBallCircle& circle) {
  std::vector<TPoint> pixels;
  if (!(circle.Radius > 0)) return pixels;
  // Steps well below a pixel along the outline, each pixel kept once.
  const int steps = std::max(8, static_cast<int>(std::ceil(4 * 2 * std::numbers::pi * circle.Radius)));
  for (int k = 0; k < steps; ++k) {
    const double angle = 2 * std::numbers::pi * k / steps;
    const TPoint p{static_cast<int32_t>(std::lround(circle.X + circle.Radius * std::cos(angle))),
                   static_cast<int32_t>(std::lround(circle.Y + circle.Radius * std::sin(angle)))};
    if (pixels.empty() || !(pixels.back() == p)) pixels.push_back(p);
  }
  while (pixels.size() > 1 && pixels.back() == pixels.front()) pixels.pop_back();
  return pixels;
}
