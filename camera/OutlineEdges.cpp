#include "camera/OutlineEdges.h"

#include <cmath>

namespace {

constexpr double kStep = 0.25;   // pixels between profile samples
constexpr int kHalfSamples = 12;  // 3 pixels either side

// Red channel, bilinear; false outside the picture.
bool RedAt(const TBitmap& picture, double x, double y, double& red) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  if (x0 < 0 || y0 < 0 || x0 + 1 >= picture.Width() || y0 + 1 >= picture.Height()) return false;
  const double fx = x - x0, fy = y - y0;
  const uint8_t* top = picture.ScanLine(y0) + 3 * x0 + 2;
  const uint8_t* bottom = picture.ScanLine(y0 + 1) + 3 * x0 + 2;
  red = (1 - fy) * ((1 - fx) * top[0] + fx * top[3]) + fy * ((1 - fx) * bottom[0] + fx * bottom[3]);
  return true;
}

// Offset along the direction where the profile falls fastest, or NaN.
double SteepestFall(const TBitmap& picture, TSubPixel at, double dx, double dy) {
  double profile[2 * kHalfSamples + 1];
  for (int k = -kHalfSamples; k <= kHalfSamples; ++k)
    if (!RedAt(picture, at.X + k * kStep * dx, at.Y + k * kStep * dy, profile[k + kHalfSamples])) return NAN;
  // Fall between neighbouring samples; the largest, refined by a parabola
  int best = -1;
  double fall[2 * kHalfSamples];
  for (int i = 0; i + 1 < 2 * kHalfSamples + 1; ++i) {
    fall[i] = profile[i] - profile[i + 1];
    if (best < 0 || fall[i] > fall[best]) best = i;
  }
  if (!(fall[best] > 0) || best == 0 || best == 2 * kHalfSamples - 1) return NAN;
  const double a = fall[best - 1], b = fall[best], c = fall[best + 1];
  const double denominator = a - 2 * b + c;
  const double peak = denominator < 0 ? 0.5 * (a - c) / denominator : 0;
  // fall[i] sits between samples i and i + 1
  return ((best + 0.5 + peak) - kHalfSamples) * kStep;
}

}  // namespace

std::vector<TSubPixel> PixelPlaces(const std::vector<TPoint>& border) {
  std::vector<TSubPixel> places;
  places.reserve(border.size());
  for (const TPoint& p : border) places.push_back({double(p.X), double(p.Y)});
  return places;
}

std::vector<TSubPixel> OutlineEdges(const TBitmap& picture, const std::vector<TPoint>& border) {
  std::vector<TSubPixel> places = PixelPlaces(border);
  if (places.empty()) return places;
  TSubPixel middle;
  for (const TSubPixel& p : places) middle.X += p.X, middle.Y += p.Y;
  middle.X /= places.size();
  middle.Y /= places.size();
  for (TSubPixel& p : places) {
    const double dx = p.X - middle.X, dy = p.Y - middle.Y, length = std::hypot(dx, dy);
    if (!(length > 0)) continue;
    const double offset = SteepestFall(picture, p, dx / length, dy / length);
    if (std::isfinite(offset)) p = {p.X + offset * dx / length, p.Y + offset * dy / length};
  }
  return places;
}
