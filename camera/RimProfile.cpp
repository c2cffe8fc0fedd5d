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

// A free fit whose rim is not kept, only its blur and contrast, ends once a
// round moves its rim by less than this (pixels) and its blur's log too.
constexpr double kShapeSettled = 0.001;

// The Gaussian's upper tail, its density and the blurred root rise at a
// node of z, kTableStep apart: the fit asks for them at every sample of
// every place tried, where erfc and exp would take most of its time. The
// tail and the density are cubic between nodes (their slopes are the
// density and -z times it), off by 1e-9 at most; the root rise is linear
// between the nodes it is tabulated at anyway.
struct TShapeNode {
  double Above, Density, Root;
};

constexpr double kNodesPerPixel = 1 / kTableStep;

const TShapeNode* ShapeNodes() {
  static const std::vector<TShapeNode> nodes = [] {
    const int count = int(std::lround((kTableTo - kTableFrom) * kNodesPerPixel)) + 2;
    std::vector<TShapeNode> values(count);
    for (int i = 0; i < count; ++i) {
      const double z = kTableFrom + i * kTableStep;
      values[i] = {NormalCdf(z), NormalDensity(z), BlurredRoot(z)};
    }
    return values;
  }();
  return nodes.data();
}

// What blurs the shapes at a rim place: the lens's sigma and the shading's
// scales, sqrt(2 blur / radius) for the root rise and 2 blur / radius for the linear one.
struct TBlurScales {
  double Blur, Inverse, Root, Ramp;
  TBlurScales(double blur, double radius)
      : Blur(blur), Inverse(1 / blur), Root(std::sqrt(2 * blur / radius)), Ramp(2 * blur / radius) {}
};

// The model's five shapes at z = (rim - s) / blur, each blurred: the ground,
// the ball's level at its rim, its root and linear rise inward, and the
// ground's slope outward (a shadow's edge or the ball's own darkening of the
// ground near it). A blurred linear rise, the integral of t phi(z - t) over
// t > 0, is z Phi(z) + phi(z): the two ramps share the tails and the density.
inline void RimShapes(double z, const TBlurScales& scales, const TShapeNode* nodes, TLevels& f) {
  double above = 0, density = 0, root = 0;
  if (z >= kTableTo) {
    above = 1, root = std::sqrt(z) - 1 / (8 * z * std::sqrt(z));
  } else if (z > kTableFrom) {
    const double x = (z - kTableFrom) * kNodesPerPixel;
    const int i = int(x);
    const double t = x - i, u = 1 - t;
    const TShapeNode& a = nodes[i];
    const TShapeNode& b = nodes[i + 1];
    // Hermite's cubic through the ends' values and slopes
    const double za = kTableFrom + i * kTableStep, zb = za + kTableStep;
    const double ha = (1 + 2 * t) * u * u, hb = t * t * (3 - 2 * t);
    const double sa = t * u * u * kTableStep, sb = -t * t * u * kTableStep;
    above = ha * a.Above + hb * b.Above + sa * a.Density + sb * b.Density;
    density = ha * a.Density + hb * b.Density - sa * za * a.Density - sb * zb * b.Density;
    root = a.Root + t * (b.Root - a.Root);
  }
  const double below = 1 - above;
  f[0] = below;
  f[1] = above;
  f[2] = scales.Root * root;
  f[3] = scales.Ramp * (z * above + density);
  f[4] = scales.Blur * (-z * below + density);
}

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
  const TBlurScales scales(blur, w.Radius);
  const TShapeNode* nodes = ShapeNodes();
  const double* light = w.Light.data();
  const double zStep = w.Step * scales.Inverse;
  const double zFirst = (rim - w.First * w.Step) * scales.Inverse;
  for (int i = w.First; i <= w.Last; ++i) {
    TLevels f;
    RimShapes(zFirst - (i - w.First) * zStep, scales, nodes, f);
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
double SmallestOf(double a, double b, int steps, TCost cost) {
  const double golden = (std::sqrt(5.0) - 1) / 2;
  double c = b - golden * (b - a), d = a + golden * (b - a), fc = cost(c), fd = cost(d);
  for (int k = 0; k < steps; ++k) {
    if (fc < fd)
      b = d, d = c, fd = fc, c = b - golden * (b - a), fc = cost(c);
    else
      a = c, c = d, fc = fd, d = a + golden * (b - a), fd = cost(d);
  }
  return (a + b) / 2;
}

// The rim place (and the blur, unless it is given) that fit the window best;
// the levels too. With a free blur, rounds of the rim's search and the blur's
// follow each other; they end early once a round moves neither by more
// than settled (pixels and log of the blur), when settled is not 0.
double BestRim(const TRimWindow& w, double guess, double& blur, TLevels& levels, int steps = kFitGoldenSteps,
               double settled = 0) {
  const bool given = blur > 0;
  double rim = guess, logBlur = std::log(given ? blur : 0.5);
  for (int round = 0; round < (given ? 1 : kFitRounds); ++round) {
    const double roundBlur = std::exp(logBlur), lastRim = rim, lastLogBlur = logBlur;
    rim = SmallestOf(guess - kFitReach, guess + kFitReach, steps,
                     [&](double e) { return RimMisfit(w, e, roundBlur, levels); });
    if (!given)
      logBlur = SmallestOf(std::log(kLeastBlur), std::log(kMostBlur), steps,
                           [&](double b) { return RimMisfit(w, rim, std::exp(b), levels); });
    if (round > 0 && std::abs(rim - lastRim) < settled && std::abs(logBlur - lastLogBlur) < settled) break;
  }
  blur = std::exp(logBlur);
  if (!std::isfinite(RimMisfit(w, rim, blur, levels))) return NAN;
  return rim;
}

// The window's profile as the picture would show the fitted edge: blurred
// by the lens in linear light, then encoded, and mixed by the halving and the
// profile's interpolation in encoded values (a Gaussian of their spread).
// Where the samples lie a whole number of fine steps apart, neighbouring
// samples share their fine points: each is encoded once.
std::vector<double> Replayed(const TRimWindow& w, double rim, double blur, const TLevels& levels, double gamma) {
  const double lens = std::sqrt(std::max(kLeastBlur * kLeastBlur, blur * blur - kMixSpread * kMixSpread));
  const TBlurScales scales(lens, w.Radius);
  const TShapeNode* nodes = ShapeNodes();
  const int reach = int(std::ceil(3 * kMixSpread / kFineStep));
  static const std::vector<double> weights = [reach] {
    std::vector<double> values(2 * reach + 1);
    for (int k = -reach; k <= reach; ++k) values[k + reach] = NormalDensity(k * kFineStep / kMixSpread);
    return values;
  }();
  const double* weight = weights.data() + reach;
  double total = 0;
  for (int k = -reach; k <= reach; ++k) total += weight[k];
  auto encodedAt = [&](double s) {
    TLevels f;
    RimShapes((rim - s) * scales.Inverse, scales, nodes, f);
    double linear = 0;
    for (int j = 0; j < kLevels; ++j) linear += levels[j] * f[j];
    return std::pow(std::max(0.0, linear), 1 / gamma);
  };
  const double ratio = w.Step / kFineStep;
  const int perSample = int(std::lround(ratio));
  const bool shared = perSample > 0 && std::abs(ratio - perSample) < 1e-9;
  std::vector<double> fine;
  if (shared) {
    const int from = w.First * perSample - reach, to = w.Last * perSample + reach;
    fine.resize(to - from + 1);
    for (int g = from; g <= to; ++g) fine[g - from] = encodedAt(g * kFineStep);
  }
  std::vector<double> replay(w.Light.size(), 0);
  for (int i = w.First; i <= w.Last; ++i) {
    double mixed = 0;
    if (shared) {
      const double* at = fine.data() + (i - w.First) * perSample + reach;
      for (int k = -reach; k <= reach; ++k) mixed += weight[k] * at[k];
    } else {
      for (int k = -reach; k <= reach; ++k) mixed += weight[k] * encodedAt(i * w.Step + k * kFineStep);
    }
    replay[i] = std::pow(mixed / total, gamma);
  }
  return replay;
}

// The window fitted around guess, none when too few samples lie in it.
bool WindowAround(const std::vector<double>& light, double step, double guess, double radius, int& first, int& last) {
  if (!std::isfinite(guess) || !(radius > 0) || light.size() < 2) return false;
  const double inside = std::min(kFitInside, kFitInsideShare * radius);
  first = std::max(0, int(std::ceil((guess - kFitReach - inside) / step)));
  last = std::min(int(light.size()) - 1, int((guess + kFitReach + kFitOutside) / step));
  return last - first >= 2 * kLevels;
}

// A lit ball brighter than the ground at its rim, its shading rising inward.
bool LitBall(double rim, const TLevels& levels) { return std::isfinite(rim) && levels[1] > levels[0] && levels[2] >= 0; }

}  // namespace

TRimFit FitRim(const std::vector<double>& light, double step, double guess, double radius, double gamma,
               double blur) {
  TRimFit fit;
  int first = 0, last = 0;
  if (!WindowAround(light, step, guess, radius, first, last)) return fit;
  const TRimWindow w = WindowOf(light, step, radius, first, last);
  TLevels levels;
  const double rim = BestRim(w, guess, blur, levels);
  if (!LitBall(rim, levels)) return fit;
  // Less the shift that mixing encoded values gives the fit
  const std::vector<double> replay = Replayed(w, rim, blur, levels, gamma);
  double replayBlur = blur;
  TLevels replayLevels;
  const double shifted = BestRim(WindowOf(replay, step, radius, w.First, w.Last), rim, replayBlur, replayLevels);
  if (std::isfinite(shifted)) fit.Rim = 2 * rim - shifted, fit.Blur = blur, fit.Contrast = levels[1] - levels[0];
  return fit;
}

TRimFit FitRimShape(const std::vector<double>& light, double step, double guess, double radius) {
  TRimFit fit;
  int first = 0, last = 0;
  if (!WindowAround(light, step, guess, radius, first, last)) return fit;
  double blur = 0;
  TLevels levels;
  const double rim = BestRim(WindowOf(light, step, radius, first, last), guess, blur, levels,
                             kFitGoldenSteps, kShapeSettled);
  if (LitBall(rim, levels)) fit.Rim = rim, fit.Blur = blur, fit.Contrast = levels[1] - levels[0];
  return fit;
}
