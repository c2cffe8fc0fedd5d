#include "detection/BallOutlineProfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// A pixel's value is the light over its area.
constexpr double PixelWidth = 1;
// Samples are averaged in rings this wide before the fit.
constexpr double RingWidth = 0.125;
// The ground and the ball's light at the rim are fitted in this many
// sectors of their own, as the ground varies and the light falls on the
// ball from one side; a sector counts where it holds this many samples a
// pixel or more outside the outline and as many inside.
constexpr int Sectors = 8;
constexpr double SideMargin = 1;
constexpr int MinSideSamples = 4;
// The outline is searched this far either side of the radius given, the
// blur between these standard deviations (pixels), first on a grid, as the
// misfit has side minima, then by golden sections around the grid's best.
constexpr double RadiusReach = 0.5;
constexpr double RadiusGridStep = 0.1;
constexpr double SharpestBlur = 0.1;
constexpr double SoftestBlur = 3;
constexpr double BlurGridFactor = 1.5;
constexpr int SearchRounds = 2;
constexpr double SearchPrecision = 1e-3;

// The samples summed by ring (distance from the centre) and sector (direction).
struct TRings {
  int Count = 0;
  std::vector<double> Distance;  // mean per ring
  std::vector<std::array<double, Sectors>> Weight, Red;
  double RedSquares = 0;
};

TRings SumRings(const std::vector<TRimSample>& samples, double radius, double reach) {
  TRings rings;
  rings.Count = static_cast<int>(std::ceil(2 * reach / RingWidth));
  rings.Distance.assign(rings.Count, 0);
  rings.Weight.assign(rings.Count, {});
  rings.Red.assign(rings.Count, {});
  // Where the samples lie: each sector must show ground and ball.
  std::array<int, Sectors> outside{}, inside{};
  std::vector<int> ringOf(samples.size(), -1), sectorOf(samples.size(), 0);
  for (size_t i = 0; i < samples.size(); ++i) {
    const TRimSample& s = samples[i];
    const int k = static_cast<int>(std::floor((s.Distance - radius + reach) / RingWidth));
    if (k < 0 || k >= rings.Count) continue;
    const double turn = s.Angle / (2 * std::numbers::pi);
    const int sector = static_cast<int>(std::floor((turn - std::floor(turn)) * Sectors)) % Sectors;
    ringOf[i] = k;
    sectorOf[i] = sector;
    if (s.Distance > radius + SideMargin) ++outside[sector];
    if (s.Distance < radius - SideMargin) ++inside[sector];
  }
  std::vector<double> ringWeight(rings.Count, 0);
  for (size_t i = 0; i < samples.size(); ++i) {
    const int k = ringOf[i], sector = sectorOf[i];
    if (k < 0 || outside[sector] < MinSideSamples || inside[sector] < MinSideSamples) continue;
    rings.Distance[k] += samples[i].Distance;
    ringWeight[k] += 1;
    rings.Weight[k][sector] += 1;
    rings.Red[k][sector] += samples[i].Red;
    rings.RedSquares += samples[i].Red * samples[i].Red;
  }
  for (int k = 0; k < rings.Count; ++k)
    rings.Distance[k] = ringWeight[k] > 0 ? rings.Distance[k] / ringWeight[k] : radius - reach + (k + 0.5) * RingWidth;
  return rings;
}

// The share of the pixel the ball covers, and that share of a lit sphere's
// shading (how much of its surface faces the camera: 1 in the middle, 0 at
// the rim).
struct TShapes {
  double Cover, Shade;
};

// The integral of the normal distribution's cumulative: x Phi(x) + phi(x).
double CumulativeIntegral(double x) {
  return 0.5 * x * std::erfc(-x / std::numbers::sqrt2) + std::exp(-0.5 * x * x) / std::sqrt(2 * std::numbers::pi);
}

TShapes Shapes(double d, double radius, double blur) {
  // A step across a pixel's width, blurred: the pixel's own area, then the lens.
  const double a = (radius - d + 0.5 * PixelWidth) / blur, b = (radius - d - 0.5 * PixelWidth) / blur;
  const double cover = blur / PixelWidth * (CumulativeIntegral(a) - CumulativeIntegral(b));
  const double q = d / radius;
  return {cover, q < 1 ? cover * std::sqrt(1 - q * q) : 0};
}

// The levels that fit the rings best for an outline at radius blurred by
// blur: per sector the ground's level and the ball's light at its rim, and
// the shading's rise towards the centre; with the squared misfit left.
// They enter linearly: red = ground * (1 - cover) + rim * cover + rise * shade.
struct TLevels {
  double Contrast = 0;  // the rim's light above the ground, mean over the sectors
  double Misfit = HUGE_VAL;
};

TLevels FitLevels(const TRings& rings, double radius, double blur) {
  // Per sector the normal equations of ground and rim, and their terms with the rise.
  struct TSector {
    double GG = 0, GR = 0, RR = 0, GRise = 0, RRise = 0, G = 0, R = 0;
  };
  std::array<TSector, Sectors> sector{};
  double riseRise = 0, rise = 0;
  for (int k = 0; k < rings.Count; ++k) {
    const TShapes s = Shapes(rings.Distance[k], radius, blur);
    const double u = 1 - s.Cover;
    for (int j = 0; j < Sectors; ++j) {
      const double w = rings.Weight[k][j], y = rings.Red[k][j];
      if (w == 0) continue;
      TSector& e = sector[j];
      e.GG += w * u * u, e.GR += w * u * s.Cover, e.RR += w * s.Cover * s.Cover;
      e.GRise += w * u * s.Shade, e.RRise += w * s.Cover * s.Shade;
      e.G += u * y, e.R += s.Cover * y;
      riseRise += w * s.Shade * s.Shade;
      rise += s.Shade * y;
    }
  }
  // The sectors' own levels eliminated, the rise first, then each sector's.
  double a = riseRise, b = rise;
  int used = 0;
  for (const TSector& e : sector) {
    if (e.GG == 0) continue;
    const double det = e.GG * e.RR - e.GR * e.GR;
    if (!(det > 1e-9 * e.GG * e.RR)) return {};
    // M^-1 q and M^-1 r for M = [GG GR; GR RR], q = (GRise, RRise), r = (G, R).
    const double mq0 = (e.RR * e.GRise - e.GR * e.RRise) / det, mq1 = (e.GG * e.RRise - e.GR * e.GRise) / det;
    a -= e.GRise * mq0 + e.RRise * mq1;
    b -= e.GRise * ((e.RR * e.G - e.GR * e.R) / det) + e.RRise * ((e.GG * e.R - e.GR * e.G) / det);
    ++used;
  }
  if (used == 0 || !(a > 1e-12)) return {};
  const double riseLevel = b / a;
  TLevels fit;
  double explained = riseLevel * rise, contrast = 0;
  for (const TSector& e : sector) {
    if (e.GG == 0) continue;
    const double det = e.GG * e.RR - e.GR * e.GR;
    const double g = e.G - e.GRise * riseLevel, r = e.R - e.RRise * riseLevel;
    const double ground = (e.RR * g - e.GR * r) / det, rim = (e.GG * r - e.GR * g) / det;
    explained += ground * e.G + rim * e.R;
    contrast += rim - ground;
  }
  fit.Contrast = contrast / used;
  fit.Misfit = rings.RedSquares - explained;
  return fit;
}

// The minimum of f between a and b by golden sections.
template <class F>
double GoldenMinimum(F f, double a, double b) {
  const double g = 0.5 * (std::sqrt(5.0) - 1);
  double c = b - g * (b - a), d = a + g * (b - a);
  double fc = f(c), fd = f(d);
  while (b - a > SearchPrecision) {
    if (fc < fd) {
      b = d, d = c, fd = fc;
      c = b - g * (b - a), fc = f(c);
    } else {
      a = c, c = d, fc = fd;
      d = a + g * (b - a), fd = f(d);
    }
  }
  return 0.5 * (a + b);
}

}  // namespace

std::optional<double> ProfileRadius(const std::vector<TRimSample>& samples, double radius, double reach) {
  if (!(reach > RadiusReach) || !(radius > reach)) return std::nullopt;
  // Rings wide enough for the outline searched and the blur's tails.
  const TRings rings = SumRings(samples, radius, reach);
  const auto misfit = [&](double r, double blur) { return FitLevels(rings, r, blur).Misfit; };
  double r = radius, blur = 1, least = HUGE_VAL;
  for (double x = radius - RadiusReach; x <= radius + RadiusReach + 1e-9; x += RadiusGridStep)
    for (double b = SharpestBlur; b <= SoftestBlur; b *= BlurGridFactor)
      if (const double m = misfit(x, b); m < least) least = m, r = x, blur = b;
  for (int round = 0; round < SearchRounds; ++round) {
    r = GoldenMinimum([&](double x) { return misfit(x, blur); }, r - RadiusGridStep, r + RadiusGridStep);
    blur = GoldenMinimum([&](double b) { return misfit(r, b); }, blur / BlurGridFactor, blur * BlurGridFactor);
  }
  // A ball brighter than its ground, outlined inside the range searched.
  if (!(FitLevels(rings, r, blur).Contrast > 0) || std::abs(r - radius) >= RadiusReach) return std::nullopt;
  return r;
}
