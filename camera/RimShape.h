#pragma once
// What the rim fit's model is made of, shared by the fit and by the plain
// version it is proven against: the fit's constants, the Gaussian's tails
// and density, and the blurred root rise.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace rim_shape {

inline constexpr double kFitInside = 4, kFitOutside = 2;  // pixels of the profile fitted, either side of the rim
inline constexpr double kFitInsideShare = 0.4;  // of the radius at most: farther in, the shading bends
inline constexpr double kFitReach = 1;          // pixels the rim may lie off the guess
inline constexpr double kLeastBlur = 0.2, kMostBlur = 1.5;  // pixels, the Gaussian's sigma
inline constexpr int kFitRounds = 3, kFitGoldenSteps = 24;
inline constexpr double kTableFrom = -8, kTableTo = 40, kTableStep = 0.02;
inline constexpr int kLevels = 5;
inline constexpr double kMixSpread = 0.5;  // pixels: the halving's box and the interpolation's triangle, in encoded values
inline constexpr double kFineStep = 0.05;  // pixels between the replayed profile's points

inline double NormalCdf(double z) { return 0.5 * std::erfc(-z / std::numbers::sqrt2); }
inline double NormalDensity(double z) { return std::exp(-0.5 * z * z) / std::sqrt(2 * std::numbers::pi); }

// The integral of sqrt(t) phi(z - t) over t > 0: the blurred root rise,
// tabulated once (with t = w^2 the integrand is smooth, Simpson's rule).
inline double BlurredRoot(double z) {
  static const std::vector<double> table = [] {
    std::vector<double> values;
    constexpr int kIntervals = 600;
    for (double z = kTableFrom; z <= kTableTo + kTableStep; z += kTableStep) {
      const double top = std::sqrt(std::max(0.0, z + 8)), h = top / kIntervals;
      double sum = 0;
      for (int k = 0; k <= kIntervals; ++k) {
        const double w = k * h, f = 2 * w * w * NormalDensity(z - w * w);
        sum += (k == 0 || k == kIntervals ? 1 : k % 2 ? 4 : 2) * f;
      }
      values.push_back(sum * h / 3);
    }
    return values;
  }();
  if (z <= kTableFrom) return 0;
  if (z >= kTableTo) return std::sqrt(z) - 1 / (8 * z * std::sqrt(z));
  const double x = (z - kTableFrom) / kTableStep;
  const size_t i = std::min(size_t(x), table.size() - 2);
  const double* values = table.data();
  return values[i] + (x - i) * (values[i + 1] - values[i]);
}

}  // namespace rim_shape
