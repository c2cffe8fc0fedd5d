#include "reference/RimProfile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "camera/RimShape.h"

namespace {

using namespace rim_shape;

// The integral of t phi(z - t) over t > 0: the blurred linear rise.
double BlurredRamp(double z) { return z * NormalCdf(z) + NormalDensity(z); }

// Solves the symmetric system m x = b by elimination with pivoting; false when singular.
bool SolveLevels(std::array<std::array<double, kLevels>, kLevels> m, std::array<double, kLevels> b,
           std::array<double, kLevels>& x) {
  for (int c = 0; c < kLevels; ++c) {
    int pivot = c;
    for (int r = c + 1; r < kLevels; ++r)
      if (std::abs(m[r][c]) > std::abs(m[pivot][c])) pivot = r;
    if (!(std::abs(m[pivot][c]) > 1e-12)) return false;
    std::swap(m[c], m[pivot]);
    std::swap(b[c], b[pivot]);
    for (int r = c + 1; r < kLevels; ++r) {
      const double f = m[r][c] / m[c][c];
      for (int k = c; k < kLevels; ++k) m[r][k] -= f * m[c][k];
      b[r] -= f * b[c];
    }
  }
  for (int c = kLevels - 1; c >= 0; --c) {
    double sum = b[c];
    for (int k = c + 1; k < kLevels; ++k) sum -= m[c][k] * x[k];
    x[c] = sum / m[c][c];
  }
  return true;
}

struct TRimWindow {
  const std::vector<double>& Light;
  double Step, Radius;
  int First, Last;  // samples fitted
};

// The model's five shapes at a sample, each blurred: the ground, the ball's
// level at its rim, its root and linear rise inward, and the ground's slope
// outward (a shadow's edge or the ball's own darkening of the ground near it).
std::array<double, kLevels> RimShapes(double s, double rim, double blur, double radius) {
  const double z = (rim - s) / blur;
  return {NormalCdf(-z), NormalCdf(z), std::sqrt(2 * blur / radius) * BlurredRoot(z), 2 * blur / radius * BlurredRamp(z),
          blur * BlurredRamp(-z)};
}

// Squared misfit of the best levels for a rim place and blur; the levels too.
double RimMisfit(const TRimWindow& w, double rim, double blur, std::array<double, kLevels>& levels) {
  std::array<std::array<double, kLevels>, kLevels> m{};
  std::array<double, kLevels> b{};
  double yy = 0;
  for (int i = w.First; i <= w.Last; ++i) {
    const std::array<double, kLevels> f = RimShapes(i * w.Step, rim, blur, w.Radius);
    const double y = w.Light[i];
    yy += y * y;
    for (int j = 0; j < kLevels; ++j) {
      b[j] += f[j] * y;
      for (int k = 0; k < kLevels; ++k) m[j][k] += f[j] * f[k];
    }
  }
  if (!SolveLevels(m, b, levels)) return INFINITY;
  double explained = 0;
  for (int j = 0; j < kLevels; ++j) explained += levels[j] * b[j];
  return yy - explained;
}

// Golden sections for the smallest misfit over one parameter.
template <typename TCost>
double SmallestOf(double a, double b, TCost cost) {
  const double golden = (std::sqrt(5.0) - 1) / 2;
  double c = b - golden * (b - a), d = a + golden * (b - a), fc = cost(c), fd = cost(d);
  for (int k = 0; k < kFitGoldenSteps; ++k) {
    if (fc < fd)
      b = d, d = c, fd = fc, c = b - golden * (b - a), fc = cost(c);
    else
      a = c, c = d, fc = fd, d = a + golden * (b - a), fd = cost(d);
  }
  return (a + b) / 2;
}

// The rim place (and the blur, unless it is given) that fit the window best; the levels too.
double BestRim(const TRimWindow& w, double guess, double& blur, std::array<double, kLevels>& levels) {
  const bool given = blur > 0;
  double rim = guess, logBlur = std::log(given ? blur : 0.5);
  for (int round = 0; round < (given ? 1 : kFitRounds); ++round) {
    rim = SmallestOf(guess - kFitReach, guess + kFitReach, [&](double e) { return RimMisfit(w, e, std::exp(logBlur), levels); });
    if (!given)
      logBlur = SmallestOf(std::log(kLeastBlur), std::log(kMostBlur), [&](double b) { return RimMisfit(w, rim, std::exp(b), levels); });
  }
  blur = std::exp(logBlur);
  if (!std::isfinite(RimMisfit(w, rim, blur, levels))) return NAN;
  return rim;
}

// The window's profile as the picture would show the fitted edge: blurred
// by the lens in linear light, then encoded, and mixed by the halving and the
// profile's interpolation in encoded values (a Gaussian of their spread).
std::vector<double> Replayed(const TRimWindow& w, double rim, double blur, const std::array<double, kLevels>& levels,
                             double gamma) {
  const double lens = std::sqrt(std::max(kLeastBlur * kLeastBlur, blur * blur - kMixSpread * kMixSpread));
  const int reach = int(std::ceil(3 * kMixSpread / kFineStep));
  std::vector<double> weights(2 * reach + 1);
  double total = 0;
  for (int k = -reach; k <= reach; ++k) total += weights[k + reach] = NormalDensity(k * kFineStep / kMixSpread);
  std::vector<double> replay(w.Light.size(), 0);
  for (int i = w.First; i <= w.Last; ++i) {
    double mixed = 0;
    for (int k = -reach; k <= reach; ++k) {
      const std::array<double, kLevels> f = RimShapes(i * w.Step + k * kFineStep, rim, lens, w.Radius);
      double linear = 0;
      for (int j = 0; j < kLevels; ++j) linear += levels[j] * f[j];
      mixed += weights[k + reach] * std::pow(std::max(0.0, linear), 1 / gamma);
    }
    replay[i] = std::pow(mixed / total, gamma);
  }
  return replay;
}

}  // namespace

TRimFit PlainFitRim(const std::vector<double>& light, double step, double guess, double radius, double gamma,
               double blur) {
  TRimFit fit;
  if (!std::isfinite(guess) || !(radius > 0) || light.size() < 2) return fit;
  const double inside = std::min(kFitInside, kFitInsideShare * radius);
  const TRimWindow w{light, step, radius, std::max(0, int(std::ceil((guess - kFitReach - inside) / step))),
                     std::min(int(light.size()) - 1, int((guess + kFitReach + kFitOutside) / step))};
  if (w.Last - w.First < 2 * kLevels) return fit;
  std::array<double, kLevels> levels;
  const double rim = BestRim(w, guess, blur, levels);
  // A lit ball brighter than the ground at its rim, its shading rising inward
  if (!std::isfinite(rim) || !(levels[1] > levels[0]) || !(levels[2] >= 0)) return fit;
  // Less the shift that mixing encoded values gives the fit
  const std::vector<double> replay = Replayed(w, rim, blur, levels, gamma);
  double replayBlur = blur;
  std::array<double, kLevels> replayLevels;
  const double shifted = BestRim({replay, step, radius, w.First, w.Last}, rim, replayBlur, replayLevels);
  if (std::isfinite(shifted)) fit.Rim = 2 * rim - shifted, fit.Blur = blur, fit.Contrast = levels[1] - levels[0];
  return fit;
}
