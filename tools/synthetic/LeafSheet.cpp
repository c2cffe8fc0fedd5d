#include "tools/synthetic/LeafSheet.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kBallRadius = 30;
constexpr int kOutlineSteps = 72;

TPoint Whole(double x, double y) {
  return {static_cast<int32_t>(std::nearbyint(x)), static_cast<int32_t>(std::nearbyint(y))};
}

// A polar outline r(a) around (cx, cy), turned by `turn` radians.
template <typename Radius>
std::vector<TPoint> PolarOutline(double cx, double cy, double turn, Radius radius) {
  std::vector<TPoint> outline;
  for (int k = 0; k < kOutlineSteps; ++k) {
    const double a = 2 * std::numbers::pi * k / kOutlineSteps;
    const double r = radius(a);
    outline.push_back(Whole(cx + r * std::cos(a + turn), cy + r * std::sin(a + turn)));
  }
  return outline;
}

// Five rounded lobes.
std::vector<TPoint> LobedLeaf(double cx, double cy, double size, double turn) {
  return PolarOutline(cx, cy, turn, [&](double a) { return size * (0.72 + 0.28 * std::cos(5 * a)); });
}

// The outer arc of one circle and the inner arc of a smaller one beside it:
// a crescent that opens to one side.
std::vector<TPoint> Crescent(double cx, double cy, double size, double turn) {
  std::vector<TPoint> outline;
  const double inner = 0.75 * size, shift = 0.45 * size;
  // Where the two circles meet, seen from each centre
  const double xMeet = (size * size - inner * inner + shift * shift) / (2 * shift);
  const double outerEnd = std::acos(xMeet / size), innerEnd = std::acos((xMeet - shift) / inner);
  auto add = [&](double x, double y) {
    outline.push_back(Whole(cx + x * std::cos(turn) - y * std::sin(turn), cy + x * std::sin(turn) + y * std::cos(turn)));
  };
  for (int k = 0; k <= kOutlineSteps / 2; ++k) {
    const double a = outerEnd + (2 * std::numbers::pi - 2 * outerEnd) * k / (kOutlineSteps / 2);
    add(size * std::cos(a), size * std::sin(a));
  }
  for (int k = 1; k < kOutlineSteps / 2; ++k) {
    const double a = 2 * std::numbers::pi - innerEnd - (2 * std::numbers::pi - 2 * innerEnd) * k / (kOutlineSteps / 2);
    add(shift + inner * std::cos(a), inner * std::sin(a));
  }
  return outline;
}

}  // namespace

double TLeafSheet::LeafArea(size_t leaf) const {
  // A ball of radius R drawn is R pixels across once halved.
  const double mmPerHalvedPixel = BallDiameter / kBallRadius;
  return PolygonArea(Leaves.at(leaf)) / 4 * mmPerHalvedPixel * mmPerHalvedPixel;
}

TLeafSheet LeafSheet(int32_t width, int32_t height, uint32_t seed) {
  TLeafSheet sheet;
  TSyntheticScene& scene = sheet.Scene;
  scene.Width = std::max(width, 400);
  scene.Height = std::max(height, 300);
  scene.Seed = seed;
  const double w = scene.Width, h = scene.Height;
  for (const auto& [fx, fy] : {std::pair{0.06, 0.09}, std::pair{0.94, 0.09}, std::pair{0.06, 0.91}, std::pair{0.94, 0.91}})
    scene.Balls.push_back({std::floor(fx * w), std::floor(fy * h), kBallRadius});
  // Cells between the balls' columns
  const double cellW = 0.76 * w / 3, cellH = 0.84 * h / 2;
  for (int k = 0; k < 6; ++k) {
    const double cx = 0.12 * w + cellW * (k % 3 + 0.5), cy = 0.08 * h + cellH * (k / 3 + 0.5);
    const double size = 0.36 * std::min(cellW, cellH) * (0.8 + 0.05 * ((seed + 3 * k) % 5));
    const double turn = 0.4 * ((seed + k) % 7);
    switch (k % 3) {
      case 0: {
        const int32_t halfLength = static_cast<int32_t>(size * 1.25), halfWidth = static_cast<int32_t>(size * 0.5);
        const TPoint c = Whole(cx, cy);
        sheet.Leaves.push_back(LeafPolygon(c.X, c.Y, halfLength, halfWidth, 24));
        break;
      }
      case 1: sheet.Leaves.push_back(LobedLeaf(cx, cy, size, turn)); break;
      default: sheet.Leaves.push_back(Crescent(cx, cy, size, turn)); break;
    }
  }
  return sheet;
}

void RenderLeafSheet(const TLeafSheet& sheet, TBitmap& bitmap) {
  RenderScene(sheet.Scene, bitmap);
  // Leaves lie apart from the balls, so painting them last keeps both whole
  for (const std::vector<TPoint>& leaf : sheet.Leaves)
    PaintLeafRegion(leaf, sheet.Scene.Seed, sheet.Scene.Texture, bitmap);
}
