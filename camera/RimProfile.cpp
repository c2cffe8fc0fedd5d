#include "camera/RimProfile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "camera/RimShape.h"

namespace {

using namespace rim_shape;

// Plain arrays in the fit's loops: they run for every sample at every place
// tried, where a checked build's bounds checks and calls would dominate.
using TLevels = double[kLevels];

// Solves the symmetric system m x = b by elimination with pivoting (m is
// spent, b kept); false when singular.
bool SolveLevels(double (&m)[kLevels][kLevels], const TLevels& rhs, TLevels& x) {
  TLevels b;
  std::copy(rhs, rhs + kLevels, b);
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

// The model's five shapes at a sample, each blurred: the ground, the ball's
// level at its rim, its root and linear rise inward, and the ground's slope
// outward (a shadow's edge or the ball's own darkening of the ground near it).
// A blurred linear rise, the integral of t phi(z - t) over t > 0, is
// z Phi(z) + phi(z): the two ramps share the steps' tails and the density.
// rootScale and rampScale are sqrt(2 blur / radius) and 2 blur / radius.
void RimShapes(double s, double rim, double blur, double rootScale, double rampScale, TLevels& f) {
  const double z = (rim - s) / blur;
  const double below = NormalCdf(-z), above = NormalCdf(z), density = NormalDensity(z);
  f[0] = below;
  f[1] = above;
  f[2] = rootScale * BlurredRoot(z);
  f[3] = rampScale * (z * above + density);
  f[4] = blur * (-z * below + density);
}

// The window's samples, and the sum of their squares, which no rim or blur changes.
struct TRimWindow {
  const std::vector<double>& Light;
  double Step, Radius;
  int First, Last;  // samples fitted
  double Squares = 0;
};

TRimWindow WindowOf(const std::vector<double>& light, double step, double radius, int first, int last) {
  TRimWindow w{light, step, radius, first, last};
  for (int i = first; i <= last; ++i) w.Squares += light[i] * light[i];
  return w;
}

// Squared misfit of the best levels for a rim place and blur; the levels too.
double RimMisfit(const TRimWindow& w, double rim, double blur, TLevels& levels) {
  double m[kLevels][kLevels] = {}, b[kLevels] = {};
  const double rootScale = std::sqrt(2 * blur / w.Radius), rampScale = 2 * blur / w.Radius;
  const double* light = w.Light.data();
  for (int i = w.First; i <= w.Last; ++i) {
    TLevels f;
    RimShapes(i * w.Step, rim, blur, rootScale, rampScale, f);
    const double y = light[i];
    for (int j = 0; j < kLevels; ++j) {
      b[j] += f[j] * y;
      for (int k = j; k < kLevels; ++k) m[j][k] += f[j] * f[k];
    }
  }
  // the normal matrix is symmetric
  for (int j = 1; j < kLevels; ++j)
    for (int k = 0; k < j; ++k) m[j][k] = m[k][j];
  if (!SolveLevels(m, b, levels)) return INFINITY;
  double explained = 0;
  for (int j = 0; j < kLevels; ++j) explained += levels[j] * b[j];
  return w.Squares - explained;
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
double BestRim(const TRimWindow& w, double guess, double& blur, TLevels& levels) {
  const bool given = blur > 0;
  double rim = guess, logBlur = std::log(given ? blur : 0.5);
  for (int round = 0; round < (given ? 1 : kFitRounds); ++round) {
    const double roundBlur = std::exp(logBlur);
    rim = SmallestOf(guess - kFitReach, guess + kFitReach, [&](double e) { return RimMisfit(w, e, roundBlur, levels); });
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
std::vector<double> Replayed(const TRimWindow& w, double rim, double blur, const TLevels& levels, double gamma) {
  const double lens = std::sqrt(std::max(kLeastBlur * kLeastBlur, blur * blur - kMixSpread * kMixSpread));
  const double rootScale = std::sqrt(2 * lens / w.Radius), rampScale = 2 * lens / w.Radius;
  const int reach = int(std::ceil(3 * kMixSpread / kFineStep));
  static const std::vector<double> weights = [reach] {
    std::vector<double> values(2 * reach + 1);
    for (int k = -reach; k <= reach; ++k) values[k + reach] = NormalDensity(k * kFineStep / kMixSpread);
    return values;
  }();
  const double* weight = weights.data() + reach;
  double total = 0;
  for (int k = -reach; k <= reach; ++k) total += weight[k];
  std::vector<double> replay(w.Light.size(), 0);
  for (int i = w.First; i <= w.Last; ++i) {
    double mixed = 0;
    for (int k = -reach; k <= reach; ++k) {
      TLevels f;
      RimShapes(i * w.Step + k * kFineStep, rim, lens, rootScale, rampScale, f);
      double linear = 0;
      for (int j = 0; j < kLevels; ++j) linear += levels[j] * f[j];
      mixed += weight[k] * std::pow(std::max(0.0, linear), 1 / gamma);
    }
    replay[i] = std::pow(mixed / total, gamma);
  }
  return replay;
}

}  // namespace

TRimFit FitRim(const std::vector<double>& light, double step, double guess, double radius, double gamma,
               double blur) {
  TRimFit fit;
  if (!std::isfinite(guess) || !(radius > 0) || light.size() < 2) return fit;
  const double inside = std::min(kFitInside, kFitInsideShare * radius);
  const TRimWindow w = WindowOf(light, step, radius, std::max(0, int(std::ceil((guess - kFitReach - inside) / step))),
                                std::min(int(light.size()) - 1, int((guess + kFitReach + kFitOutside) / step)));
  if (w.Last - w.First < 2 * kLevels) return fit;
  TLevels levels;
  const double rim = BestRim(w, guess, blur, levels);
  // A lit ball brighter than the ground at its rim, its shading rising inward
  if (!std::isfinite(rim) || !(levels[1] > levels[0]) || !(levels[2] >= 0)) return fit;
  // Less the shift that mixing encoded values gives the fit
  const std::vector<double> replay = Replayed(w, rim, blur, levels, gamma);
  double replayBlur = blur;
  TLevels replayLevels;
  const double shifted = BestRim(WindowOf(replay, step, radius, w.First, w.Last), rim, replayBlur, replayLevels);
  if (std::isfinite(shifted)) fit.Rim = 2 * rim - shifted, fit.Blur = blur, fit.Contrast = levels[1] - levels[0];
  return fit;
}
