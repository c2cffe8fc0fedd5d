#include "camera/OutlineEdges.h"

#include <cmath>

bool RedAt(const TBitmap& picture, double x, double y, double& red) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  if (x0 < 0 || y0 < 0 || x0 + 1 >= picture.Width() || y0 + 1 >= picture.Height()) return false;
  const double fx = x - x0, fy = y - y0;
  const uint8_t* top = picture.ScanLine(y0) + 3 * x0 + 2;
  const uint8_t* bottom = picture.ScanLine(y0 + 1) + 3 * x0 + 2;
  red = (1 - fy) * ((1 - fx) * top[0] + fx * top[3]) + fy * ((1 - fx) * bottom[0] + fx * bottom[3]);
  return true;
}

std::vector<TSubPixel> PixelPlaces(const std::vector<TPoint>& border) {
  std::vector<TSubPixel> places;
  places.reserve(border.size());
  for (const TPoint& p : border) places.push_back({double(p.X), double(p.Y)});
  return places;
}
