// Synthetic scenes: what is painted where, and the same bytes on every run.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/synthetic/SyntheticPicture.h"

namespace {

uint64_t Fnv1a(const TBitmap& bitmap) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* row = bitmap.ScanLine(y);
    for (int i = 0; i < 3 * bitmap.Width(); ++i) h = (h ^ row[i]) * 1099511628211ull;
  }
  return h;
}

TColor PixelAt(const TBitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
  return TColor{p[2], p[1], p[0]};
}

TSyntheticScene LeafScene() {
  TSyntheticScene scene = DemoScene(320, 240, 4, 9);
  scene.Region = LeafPolygon(160, 120, 60, 20, 12);
  return scene;
}

}  // namespace

TEST(SyntheticPicture, SameSceneSameBytes) {
  TBitmap a, b;
  RenderScene(LeafScene(), a);
  RenderScene(LeafScene(), b);
  ASSERT_EQ(a.PixelFormat(), TPixelFormat::pf24bit);
  ASSERT_EQ(a.Width(), 320);
  ASSERT_EQ(a.Height(), 240);
  EXPECT_EQ(Fnv1a(a), Fnv1a(b));
  // Pinned: a change of compiler, library or machine must not move a pixel.
  EXPECT_EQ(Fnv1a(a), 0xef7172f9326f7811ull) << std::hex << Fnv1a(a);
  TSyntheticScene other = LeafScene();
  other.Seed = 10;
  RenderScene(other, b);
  EXPECT_NE(Fnv1a(a), Fnv1a(b));
}

TEST(SyntheticPicture, BallsBrightInRedGroundAndLeafDark) {
  const TSyntheticScene scene = LeafScene();
  TBitmap bitmap;
  RenderScene(scene, bitmap);
  for (const TSyntheticBall& ball : scene.Balls) {
    const int x = static_cast<int>(ball.X), y = static_cast<int>(ball.Y);
    EXPECT_GE(PixelAt(bitmap, x, y).R, 240);
    EXPECT_GE(PixelAt(bitmap, x + 13, y).R, 200);            // inside, near the rim
    EXPECT_LE(PixelAt(bitmap, x + 17, y).R, 88 + scene.Texture);  // outside
  }
  // Every pixel that is neither ball nor region stays dark in red; the region
  // is green and not bright in red.
  int64_t leafPixels = 0;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) {
      bool nearBall = false;
      for (const TSyntheticBall& ball : scene.Balls)
        nearBall |= std::abs(x - ball.X) <= 17 && std::abs(y - ball.Y) <= 17;
      if (nearBall) continue;
      const TColor c = PixelAt(bitmap, x, y);
      EXPECT_LE(c.R, 88 + scene.Texture) << x << "," << y;
      if (c.G > c.R + 50) {
        ++leafPixels;
        EXPECT_LE(c.R, 80);
      }
    }
  EXPECT_EQ(leafPixels, RegionPixelCount(scene.Region, scene.Width, scene.Height));
}

TEST(SyntheticPicture, RegionPixelsMatchPolygonArea) {
  struct Case {
    std::vector<TPoint> polygon;
    double area;
    int64_t pixels;
  };
  const Case cases[] = {
      {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}, 50, 50},
      {{{0, 5}, {10, 5}, {10, 0}, {0, 0}}, 50, 50},        // clockwise
      {{{2, 2}, {12, 2}, {2, 12}}, 50, 55},                // the diagonal's pixel centres count
      {{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, 100, 25},     // clipped to the picture
      {{{1, 1}, {3, 1}}, 0, 0},                            // no area
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(PolygonArea(c.polygon), c.area);
    EXPECT_EQ(RegionPixelCount(c.polygon, 100, 100), c.pixels);
  }
  // A large leaf: pixel count within a pixel per unit of outline of its area.
  const std::vector<TPoint> leaf = LeafPolygon(300, 200, 250, 90, 40);
  const double area = PolygonArea(leaf);
  EXPECT_NEAR(area, 4.0 / 3.0 * 250 * 90 * 2, 0.02 * area);  // two parabolic segments
  EXPECT_NEAR(static_cast<double>(RegionPixelCount(leaf, 600, 400)), area, 600);
  for (const TPoint& p : leaf) {
    EXPECT_GE(p.X, 50);
    EXPECT_LE(p.X, 550);
  }
}

TEST(SyntheticPicture, DemoSceneSpreadsBallsInside) {
  for (const int count : {1, 4, 12, 30}) {
    const TSyntheticScene scene = DemoScene(2000, 1500, count, 5);
    ASSERT_EQ(scene.Balls.size(), static_cast<size_t>(count));
    for (size_t i = 0; i < scene.Balls.size(); ++i) {
      const TSyntheticBall& a = scene.Balls[i];
      EXPECT_EQ(a.Radius, 15);
      EXPECT_GE(a.X - a.Radius, 0);
      EXPECT_GE(a.Y - a.Radius, 0);
      EXPECT_LT(a.X + a.Radius, 2000);
      EXPECT_LT(a.Y + a.Radius, 1500);
      for (size_t j = 0; j < i; ++j) {
        const double dx = a.X - scene.Balls[j].X, dy = a.Y - scene.Balls[j].Y;
        EXPECT_GT(std::sqrt(dx * dx + dy * dy), 4 * a.Radius);
      }
    }
  }
  EXPECT_TRUE(DemoScene(100, 100, 0, 1).Balls.empty());
}

TEST(SyntheticPicture, EmptySceneGivesEmptyBitmapKeepingCanvas) {
  TBitmap bitmap;
  bitmap.Canvas().FontHeight = 23;
  RenderScene(TSyntheticScene{}, bitmap);
  EXPECT_TRUE(bitmap.Empty());
  EXPECT_EQ(bitmap.Canvas().FontHeight, 23);
}

TEST(SyntheticPicture, BallSizesSceneAndItsJpegPhoto) {
  const std::vector<double> diameters = {20, 64, 150};
  const TSyntheticScene scene = BallSizesScene(900, 300, diameters, 7);
  ASSERT_EQ(scene.Balls.size(), diameters.size());
  EXPECT_TRUE(scene.GreyGround);
  for (size_t k = 0; k < diameters.size(); ++k) {
    EXPECT_EQ(scene.Balls[k].Radius, diameters[k] / 2);
    // Off the pixel grid, inside its own third of the picture.
    EXPECT_NE(scene.Balls[k].X, std::floor(scene.Balls[k].X));
    EXPECT_NEAR(scene.Balls[k].X, 150 + 300 * k, 4);
  }
  TBitmap photo;
  RenderScene(scene, photo);
  // The ground is grey: red, green and blue alike away from the balls.
  const uint8_t* ground = photo.ScanLine(5) + 3 * 5;
  EXPECT_EQ(ground[0], ground[1]);
  EXPECT_EQ(ground[1], ground[2]);
  TBitmap jpeg;
  jpeg.Assign(photo.Image().copy());
  JpegRoundTrip(jpeg, 85);
  ASSERT_EQ(jpeg.Width(), 900);
  ASSERT_EQ(jpeg.Height(), 300);
  EXPECT_EQ(jpeg.PixelFormat(), TPixelFormat::pf24bit);
  // Close to the picture, not equal to it.
  int64_t difference = 0, largest = 0;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 3 * 900; ++x) {
      const int64_t d = std::abs(int(jpeg.ScanLine(y)[x]) - int(photo.ScanLine(y)[x]));
      difference += d;
      largest = std::max(largest, d);
    }
  EXPECT_GT(difference, 0);
  EXPECT_LT(double(difference) / (300 * 900 * 3), 6.0);
}
