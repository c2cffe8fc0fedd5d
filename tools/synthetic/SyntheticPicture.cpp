#include "tools/synthetic/SyntheticPicture.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "platform/Errors.h"

namespace {

constexpr int32_t kLatticeCell = 16;  // pixels between the coarse noise's lattice points

// Colours (red, green, blue). The background and the leaf stay dark in red, the
// balls are bright in red, which is the channel the detection reads.
constexpr int32_t kGround[3] = {88, 78, 60};
constexpr int32_t kGrey[3] = {104, 104, 104};
constexpr int32_t kLeaf[3] = {48, 150, 40};
constexpr int32_t kBallRim[3] = {210, 196, 170};    // colour at the ball's rim
constexpr int32_t kBallCentre[3] = {248, 238, 220}; // colour at its centre

// Integer mixer (fixed constants, wrap-around arithmetic): the same on every machine.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ x * 0x85EBCA6Bu ^ y * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

uint8_t Clamp255(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Smooth blotches (bilinear lattice noise) plus fine grain, both 0..255.
int32_t NoiseAt(int32_t x, int32_t y, uint32_t seed) {
  const uint32_t coarseSeed = seed ^ 0xA5A5A5A5u;
  const int32_t i = x / kLatticeCell, j = y / kLatticeCell;
  const int32_t fx = x % kLatticeCell, fy = y % kLatticeCell;
  const int32_t v00 = Hash(i, j, coarseSeed) & 255, v10 = Hash(i + 1, j, coarseSeed) & 255;
  const int32_t v01 = Hash(i, j + 1, coarseSeed) & 255, v11 = Hash(i + 1, j + 1, coarseSeed) & 255;
  const int32_t top = v00 * (kLatticeCell - fx) + v10 * fx;
  const int32_t bottom = v01 * (kLatticeCell - fx) + v11 * fx;
  const int32_t coarse = (top * (kLatticeCell - fy) + bottom * fy) / (kLatticeCell * kLatticeCell);
  const int32_t fine = Hash(x, y, seed) & 255;
  return (2 * coarse + fine) / 3;
}

void PaintBackground(const TSyntheticScene& scene, TBitmap& bitmap) {
  const int32_t* ground = scene.GreyGround ? kGrey : kGround;
  for (int32_t y = 0; y < scene.Height; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = 0; x < scene.Width; ++x) {
      const int32_t delta = (NoiseAt(x, y, scene.Seed) - 128) * scene.Texture / 128;
      row[3 * x] = Clamp255(ground[2] + delta);
      row[3 * x + 1] = Clamp255(ground[1] + delta);
      row[3 * x + 2] = Clamp255(ground[0] + delta);
    }
  }
}

// Crossings of row y (pixel centres) with the polygon's edges, sorted; the
// pixels from ceil(c[2k]) up to ceil(c[2k + 1]) - 1 lie inside.
void RowCrossings(const std::vector<TPoint>& polygon, int32_t y, std::vector<double>& crossings) {
  crossings.clear();
  const size_t n = polygon.size();
  for (size_t k = 0; k < n; ++k) {
    const TPoint a = polygon[k], b = polygon[(k + 1) % n];
    if ((a.Y > y) == (b.Y > y)) continue;
    const double t = static_cast<double>(int64_t{y} - a.Y) * (int64_t{b.X} - a.X);
    crossings.push_back(a.X + t / (int64_t{b.Y} - a.Y));
  }
  std::sort(crossings.begin(), crossings.end());
}

template <typename Visit>
void ForEachRegionSpan(const std::vector<TPoint>& polygon, int32_t width, int32_t height,
                       Visit visit) {
  if (polygon.size() < 3) return;
  std::vector<double> crossings;
  for (int32_t y = 0; y < height; ++y) {
    RowCrossings(polygon, y, crossings);
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const double from = std::max(0.0, std::ceil(crossings[k]));
      const double to = std::min(static_cast<double>(width), std::ceil(crossings[k + 1]));
      if (from < to) visit(y, static_cast<int32_t>(from), static_cast<int32_t>(to));
    }
  }
}

void PaintRegion(const TSyntheticScene& scene, TBitmap& bitmap) {
  PaintLeafRegion(scene.Region, scene.Seed, scene.Texture, bitmap);
}

// Shaded like a lit sphere, blended over what lies beneath by the pixel's
// coverage, which falls from 1 to 0 across 1.5 px around the rim.
void PaintBall(const TSyntheticBall& ball, TBitmap& bitmap) {
  if (!(ball.Radius > 0)) return;
  const double reach = ball.Radius + 1.0;
  const int32_t x0 = std::max(0, static_cast<int32_t>(std::floor(ball.X - reach)));
  const int32_t x1 = std::min(bitmap.Width() - 1, static_cast<int32_t>(std::ceil(ball.X + reach)));
  const int32_t y0 = std::max(0, static_cast<int32_t>(std::floor(ball.Y - reach)));
  const int32_t y1 = std::min(bitmap.Height() - 1, static_cast<int32_t>(std::ceil(ball.Y + reach)));
  for (int32_t y = y0; y <= y1; ++y) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = x0; x <= x1; ++x) {
      const double dx = x - ball.X, dy = y - ball.Y;
      const double d = std::sqrt(dx * dx + dy * dy);
      const double coverage = std::clamp((ball.Radius - d) / 1.5 + 0.5, 0.0, 1.0);
      if (coverage == 0.0) continue;
      const double q = std::min(d / ball.Radius, 1.0);
      const double z = std::sqrt(1.0 - q * q);
      uint8_t* p = row + 3 * x;
      for (int c = 0; c < 3; ++c) {
        const double lit = kBallRim[c] + (kBallCentre[c] - kBallRim[c]) * z;
        const double under = p[2 - c];
        p[2 - c] = Clamp255(static_cast<int32_t>(std::nearbyint(under + (lit - under) * coverage)));
      }
    }
  }
}

}  // namespace

int32_t TextureNoise(int32_t x, int32_t y, uint32_t seed) { return NoiseAt(x, y, seed); }

void PaintLeafRegion(const std::vector<TPoint>& polygon, uint32_t seed, int32_t texture, TBitmap& bitmap) {
  ForEachRegionSpan(polygon, bitmap.Width(), bitmap.Height(), [&](int32_t y, int32_t from, int32_t to) {
    uint8_t* row = bitmap.ScanLine(y);
    for (int32_t x = from; x < to; ++x) {
      // Veins and blotches: half the ground's texture.
      const int32_t delta = (NoiseAt(x, y, seed + 1) - 128) * texture / 256;
      row[3 * x] = Clamp255(kLeaf[2] + delta);
      row[3 * x + 1] = Clamp255(kLeaf[1] + delta);
      row[3 * x + 2] = Clamp255(kLeaf[0] + delta);
    }
  });
}

void RenderScene(const TSyntheticScene& scene, TBitmap& bitmap) {
  const int32_t width = std::max(0, scene.Width), height = std::max(0, scene.Height);
  QImage image;
  if (width > 0 && height > 0) {
    image = QImage(width, height, QImage::Format_BGR888);
    if (image.isNull()) throw EOutOfMemory();
  }
  bitmap.Assign(image);
  if (image.isNull()) return;
  TSyntheticScene clipped = scene;
  clipped.Width = width;
  clipped.Height = height;
  PaintBackground(clipped, bitmap);
  PaintRegion(clipped, bitmap);
  for (const TSyntheticBall& ball : scene.Balls) PaintBall(ball, bitmap);
}

TSyntheticScene DemoScene(int32_t width, int32_t height, int32_t ballCount, uint32_t seed) {
  TSyntheticScene scene;
  scene.Width = width;
  scene.Height = height;
  scene.Seed = seed;
  if (ballCount <= 0 || width <= 0 || height <= 0) return scene;
  // As many rows as keep the cells about square.
  const double idealRows = std::sqrt(static_cast<double>(ballCount) * height / width);
  const int32_t rows = std::clamp(static_cast<int32_t>(std::nearbyint(idealRows)), 1, ballCount);
  const int32_t columns = (ballCount + rows - 1) / rows;
  const double cellW = static_cast<double>(width) / columns;
  const double cellH = static_cast<double>(height) / rows;
  for (int32_t k = 0; k < ballCount; ++k) {
    const int32_t col = k % columns, row = k / columns;
    const uint32_t h = Hash(static_cast<uint32_t>(k), 7u, seed);
    const int32_t jitterX = static_cast<int32_t>(h % 7) - 3;
    const int32_t jitterY = static_cast<int32_t>((h >> 8) % 7) - 3;
    TSyntheticBall ball;
    ball.X = std::floor(cellW * col + cellW / 2) + jitterX;
    ball.Y = std::floor(cellH * row + cellH / 2) + jitterY;
    ball.Radius = 15;
    scene.Balls.push_back(ball);
  }
  return scene;
}

TSyntheticScene BallSizesScene(int32_t width, int32_t height, const std::vector<double>& diameters,
                               uint32_t seed) {
  TSyntheticScene scene = DemoScene(width, height, static_cast<int32_t>(diameters.size()), seed);
  scene.GreyGround = true;
  for (size_t k = 0; k < scene.Balls.size(); ++k) {
    const uint32_t h = Hash(static_cast<uint32_t>(k), 11u, seed);
    scene.Balls[k].X += (h % 100) / 100.0;
    scene.Balls[k].Y += ((h >> 8) % 100) / 100.0;
    scene.Balls[k].Radius = diameters[k] / 2;
  }
  return scene;
}

void JpegRoundTrip(TBitmap& bitmap, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!bitmap.Image().save(&buffer, "JPEG", quality)) throw std::runtime_error("JPEG encoding failed");
  buffer.close();
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "JPEG");
  reader.setAllocationLimit(0);  // photos of 48 megapixels and more
  const QImage decoded = reader.read();
  if (decoded.isNull()) throw std::runtime_error("JPEG decoding failed");
  bitmap.Assign(decoded.convertToFormat(QImage::Format_BGR888));
}

std::vector<TPoint> LeafPolygon(int32_t cx, int32_t cy, int32_t halfLength, int32_t halfWidth,
                                int32_t steps) {
  std::vector<TPoint> polygon;
  steps = std::max(steps, 2);
  const int64_t L = std::max(halfLength, 1);
  // Upper arc from the left tip to the right tip, then the lower arc back;
  // y offsets rounded down to whole pixels with integer arithmetic.
  for (int32_t k = 0; k < steps; ++k) {
    const int64_t x = -L + 2 * L * k / steps;
    const int64_t dy = int64_t{halfWidth} * (L * L - x * x) / (L * L);
    polygon.push_back(TPoint{static_cast<int32_t>(cx + x), static_cast<int32_t>(cy - dy)});
  }
  for (int32_t k = 0; k < steps; ++k) {
    const int64_t x = L - 2 * L * k / steps;
    const int64_t dy = int64_t{halfWidth} * (L * L - x * x) / (L * L);
    polygon.push_back(TPoint{static_cast<int32_t>(cx + x), static_cast<int32_t>(cy + dy)});
  }
  return polygon;
}

double PolygonArea(const std::vector<TPoint>& polygon) {
  int64_t twice = 0;
  const size_t n = polygon.size();
  for (size_t k = 0; k < n; ++k) {
    const TPoint a = polygon[k], b = polygon[(k + 1) % n];
    twice += int64_t{a.X} * b.Y - int64_t{b.X} * a.Y;
  }
  return std::abs(static_cast<double>(twice)) / 2;
}

int64_t RegionPixelCount(const std::vector<TPoint>& polygon, int32_t width, int32_t height) {
  int64_t count = 0;
  ForEachRegionSpan(polygon, width, height,
                    [&](int32_t, int32_t from, int32_t to) { count += to - from; });
  return count;
}
