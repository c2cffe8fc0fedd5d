#include "detection/VoteGeometry.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

int32_t BinStart(int32_t a, int32_t b) {
  if (b == 0) return a;
  // In 64 bits INT32_MIN div -1 cannot overflow; |result| <= |a| always fits.
  const int64_t wide = static_cast<int64_t>(a) / b * b;
  return static_cast<int32_t>(wide);
}

double ChordAngle(TPoint c, TPoint p, TPoint q) {
  if (p == c) return 90.0;
  // u := c - p, v := p - q. Coordinates of any picture stay far below 2^30,
  // so every product below is exact in 64 bits.
  const int64_t ux = static_cast<int64_t>(c.X) - p.X;
  const int64_t uy = static_cast<int64_t>(c.Y) - p.Y;
  const int64_t vx = static_cast<int64_t>(p.X) - q.X;
  const int64_t vy = static_cast<int64_t>(p.Y) - q.Y;

  // Callers compare the angle with 0 for equality: decide collinearity exactly.
  const int64_t cross = ux * vy - uy * vx;
  if (cross == 0) return 0.0;

  // |cos| of the angle from the dot product and the two lengths.
  const int64_t lu = ux * ux + uy * uy;
  const int64_t lv = vx * vx + vy * vy;
  const int64_t dot = ux * vx + uy * vy;
  const double a = std::fabs(static_cast<double>(dot) /
                             (std::sqrt(static_cast<double>(lu)) * std::sqrt(static_cast<double>(lv))));
  if (a >= 1.0) {
    // Only far-apart points (thousands of pixels) round a non-collinear cosine
    // up to 1; the angle must still not read as 0, so take it from the sine.
    const double tiny = std::atan2(std::fabs(static_cast<double>(cross)),
                                   std::fabs(static_cast<double>(dot)));
    return tiny * 180.0 / std::numbers::pi;
  }
  // arccos(a) in degrees, evaluated as atan2(sqrt(1 - a^2), a).
  return std::atan2(std::sqrt(1.0 - a * a), a) * 180.0 / std::numbers::pi;
}

double DistanceDifference(TPoint p, TPoint c, TPoint q) {
  return std::fabs(Distance(p, c) - Distance(c, q));
}

double Distance(TPoint a, TPoint b) {
  const uint64_t dx = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(b.X) - a.X));
  const uint64_t dy = static_cast<uint64_t>(std::llabs(static_cast<int64_t>(b.Y) - a.Y));
  // Unsigned so that absurd inputs (over 2^31 apart on both axes) wrap
  // harmlessly instead of overflowing; no picture comes near that.
  const uint64_t s = dx * dx + dy * dy;
  return std::sqrt(static_cast<double>(s));
}
