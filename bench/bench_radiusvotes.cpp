// Radius votes of long borders: 50,000 pixels, as an edge object of a real
// photo can have. Prints the best of a few runs in milliseconds.
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "detection/RadiusVotes.h"

namespace {

constexpr size_t kPixels = 50000;

// A one-pixel ring long enough for 50,000 pixels, its centre a few pixels off
// the candidate's, as the border of a large round object.
std::vector<TPoint> Ring(TPoint c) {
  const double r = kPixels / (2.0 * 3.141592653589793);
  std::vector<TPoint> b;
  for (size_t i = 0; i < kPixels; ++i) {
    const double t = 2.0 * 3.141592653589793 * i / kPixels;
    b.push_back({c.X + 3 + static_cast<int32_t>(std::lround(r * std::cos(t))),
                 c.Y - 2 + static_cast<int32_t>(std::lround(r * std::sin(t)))});
  }
  return b;
}

// The pixels of the annulus of radii 100 to 161, all of it within vote range.
std::vector<TPoint> Annulus(TPoint c) {
  std::vector<TPoint> b;
  for (int32_t x = -161; x <= 161 && b.size() < kPixels; ++x)
    for (int32_t y = -161; y <= 161 && b.size() < kPixels; ++y) {
      const int32_t s = x * x + y * y;
      if (s >= 100 * 100 && s <= 161 * 161) b.push_back({c.X + x, c.Y + y});
    }
  return b;
}

// Scattered pixels near the centre, with repeats and a few on the centre.
std::vector<TPoint> NoisyBlob(TPoint c) {
  std::mt19937 gen(7);
  std::normal_distribution<double> spread(0.0, 60.0);
  std::vector<TPoint> b;
  while (b.size() < kPixels)
    b.push_back({c.X + static_cast<int32_t>(std::lround(spread(gen))),
                 c.Y + static_cast<int32_t>(std::lround(spread(gen)))});
  for (size_t i = 0; i < 5; ++i) b[i * 997] = c;
  return b;
}

void Measure(const char* name, TPoint c, const std::vector<TPoint>& border) {
  double best = 1e300;
  int64_t votes = 0;
  for (int run = 0; run < 5; ++run) {
    std::array<int32_t, RadiusBins> h{};
    const auto t0 = std::chrono::steady_clock::now();
    CastRadiusVotes(c, border, h.data());
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    votes = 0;
    for (int32_t v : h) votes += v;
  }
  std::printf("%-12s %6zu pixels  %10lld votes  %8.2f ms\n", name, border.size(),
              static_cast<long long>(votes), best);
}

}  // namespace

int main() {
  const TPoint c{4000, 3000};
  Measure("ring r 7958", c, Ring(c));
  Measure("annulus", c, Annulus(c));
  Measure("noisy blob", c, NoisyBlob(c));
  return 0;
}
