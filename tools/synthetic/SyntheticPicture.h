#pragma once
// Synthetic pictures of bright reference balls on a textured background, with
// an optional leaf-like region: the inputs of samples, tests and benchmarks.
// Every pixel is computed with integer arithmetic and correctly rounded
// double operations (+ - * / sqrt) from our own hash, so the same scene gives
// the same bytes on every machine.
#include <cstdint>
#include <vector>

#include "imaging/Vision.h"
#include "platform/Raster.h"

// A ball centred on pixel (X, Y) (pixel centres lie on whole coordinates).
struct TSyntheticBall {
  double X = 0, Y = 0, Radius = 0;  // picture pixels
};

struct TSyntheticScene {
  int32_t Width = 0, Height = 0;
  std::vector<TSyntheticBall> Balls;
  uint32_t Seed = 1;     // background noise
  int32_t Texture = 40;  // background noise amplitude: grey levels either side of the base
  std::vector<TPoint> Region;  // polygon filled with leaf green; empty for none
  bool GreyGround = false;     // neutral grey instead of the brownish ground
};

// The background's texture value 0..255 at a lattice point (x, y >= 0).
int32_t TextureNoise(int32_t x, int32_t y, uint32_t seed);

// Resizes the bitmap to the scene at 24 bits per pixel and paints it: textured
// darker background, then the region (pixels whose centre lies inside the
// polygon, even-odd rule), then the balls (bright, red channel high, a soft
// edge about 1.5 px wide). Canvas settings are kept. Throws EOutOfMemory.
void RenderScene(const TSyntheticScene& scene, TBitmap& bitmap);

// Paints leaf green with its veins (half the texture) on the pixels whose
// centre lies inside the polygon, as RenderScene paints its region.
void PaintLeafRegion(const std::vector<TPoint>& polygon, uint32_t seed, int32_t texture, TBitmap& bitmap);

// Balls of radius 15 spread on a grid over the picture (cell centres moved a
// few pixels by the seed), no region.
TSyntheticScene DemoScene(int32_t width, int32_t height, int32_t ballCount, uint32_t seed);

// Balls of the given diameters (picture pixels), one in the middle of each
// cell of a grid over the picture (row by row), each moved by a fraction of
// a pixel by the seed, on textured grey: the photos of the ball search at
// other scales. Cells must be large enough for their balls.
TSyntheticScene BallSizesScene(int32_t width, int32_t height, const std::vector<double>& diameters,
                               uint32_t seed);

// The picture as a JPEG file of that quality (0..100) shows it: encoded and
// decoded again, 24 bits per pixel.
void JpegRoundTrip(TBitmap& bitmap, int quality);

// A leaf-like lens: two parabolic arcs through the tips (cx - halfLength, cy)
// and (cx + halfLength, cy), halfWidth at the middle, 2 * steps vertices, all
// on whole pixels, so its area is exactly PolygonArea of the result.
std::vector<TPoint> LeafPolygon(int32_t cx, int32_t cy, int32_t halfLength, int32_t halfWidth,
                                int32_t steps);

// Shoelace area of a simple polygon in square pixels (always >= 0).
double PolygonArea(const std::vector<TPoint>& polygon);

// Number of pixels whose centre lies inside the polygon (even-odd rule): the
// pixels RenderScene paints as region, before any ball covers them.
int64_t RegionPixelCount(const std::vector<TPoint>& polygon, int32_t width, int32_t height);
