/*
 * Lays out a sheet of known leaf outlines between four corner balls and paints it. The shared
 * synthetic renderer draws the background and balls, the leaves are rounded to whole pixels and
 * painted over them, and true leaf areas follow from the balls' pixel scale.
 */
#include "tools/synthetic/LeafSheet.h"

#include <algorithm>
#include <cmath>

#include "tools/synthetic/LeafShapes.h"

namespace {

constexpr double kBallRadius = 30;
constexpr int kOutlineSteps = 72;

TPoint Whole(double x, double y) {
  return {static_cast<int32_t>(std::nearbyint(x)), static_cast<int32_t>(std::nearbyint(y))};
}

std::vector<TPoint> Whole(const std::vector<TShapePoint>& outline) {
  std::vector<TPoint> points;
  for (const TShapePoint& p : outline) points.push_back(Whole(p.X, p.Y));
  return points;
}

}  // namespace

double TLeafSheet::LeafArea(size_t leaf) const {
  // A ball of radius R drawn is R pixels across once halved.
  const double mmPerHalvedPixel = BallDiameter / kBallRadius;
  // Full-size pixel area shrinks by 4 on halving; with 20 mm balls a halved pixel is 0.667 mm, so
  // 4000 full-size px² give 1000 halved px² or about 444 mm².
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
    // The size factor runs from 0.8 to 1.0 with the seed, so even a lens's half length, 1.25 size,
    // stays under 0.45 of the smaller cell side and inside its cell.
    const double size = 0.36 * std::min(cellW, cellH) * (0.8 + 0.05 * ((seed + 3 * k) % 5));
    const double turn = 0.4 * ((seed + k) % 7);
    // The kind follows the column (k % 3), so each column holds one kind; the lens is not turned.
    switch (k % 3) {
      case 0: {
        const int32_t halfLength = static_cast<int32_t>(size * 1.25), halfWidth = static_cast<int32_t>(size * 0.5);
        const TPoint c = Whole(cx, cy);
        sheet.Leaves.push_back(LeafPolygon(c.X, c.Y, halfLength, halfWidth, 24));
        break;
      }
      case 1: sheet.Leaves.push_back(Whole(LobedOutline(cx, cy, size, turn, kOutlineSteps))); break;
      default: sheet.Leaves.push_back(Whole(CrescentOutline(cx, cy, size, turn, kOutlineSteps))); break;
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
