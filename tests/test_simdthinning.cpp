// The fused, vectorised thinning against the plain chain it replaces
// (division by 20, rounded magnitude, NonMaxSuppression) on 16-bit planes
// chosen to hit every branch: full range, saturated, tiny, equal |gx| and
// |gy|, values beyond a Sobel plane's, and sizes around every vector width.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "SimdTargets.h"
#include "detection/DetectionParameters.h"
#include "edges/SimdThinning.h"
#include "edges/uCanny.h"
#include "reference/Thinning.h"

namespace {

enum class TPlaneKind { Uniform, Saturated, Tiny, Diagonal, BeyondSobel };

int16_t PlaneValue(TPlaneKind kind, std::mt19937& rng) {
  switch (kind) {
    case TPlaneKind::Uniform: return static_cast<int16_t>(static_cast<int32_t>(rng() % 2041) - 1020);
    case TPlaneKind::Saturated: return static_cast<int16_t>(static_cast<int32_t>(rng() % 3) * 1020 - 1020);
    case TPlaneKind::Tiny: return static_cast<int16_t>(static_cast<int32_t>(rng() % 3) - 1);
    // Planes that no Sobel pass gives, mostly in its range.
    case TPlaneKind::BeyondSobel:
      return rng() % 16 ? static_cast<int16_t>(static_cast<int32_t>(rng() % 2043) - 1021)
                        : static_cast<int16_t>(rng());
    default: return static_cast<int16_t>(static_cast<int32_t>(rng() % 9) * 5 - 20);
  }
}

// The magnitude image the plain stages leave: scaled planes, the low byte of
// the rounded magnitude, then the thinning of the interior.
void PlainThinning(const short_matrix& gx, const short_matrix& gy, CTImage& image) {
  const int32_t w = gx.Width(), h = gx.Height();
  float_matrix sx, sy;
  sx.SetLength(w, h);
  sy.SetLength(w, h);
  image.Data.SetLength(w, h);
  image.Width = w;
  image.Height = h;
  for (int32_t x = 0; x < w; ++x)
    for (int32_t y = 0; y < h; ++y) {
      sx[x][y] = gx[x][y] / 20.0;
      sy[x][y] = gy[x][y] / 20.0;
      image.Data[x][y] = static_cast<uint8_t>(std::lrint(20 * Hypot(sy[x][y], sx[x][y])) & 255);
    }
  NonMaxSuppression(sy, sx, image);
}

TEST(SimdThinning, SameBytesAsScalingAndSuppression) {
  const int32_t sizes[][2] = {{1, 1}, {2, 9}, {9, 2}, {3, 3}, {5, 4}, {4, 17}, {18, 33},
                              {67, 66}, {130, 9}, {257, 131}, {700, 601}};
  const TPlaneKind kinds[] = {TPlaneKind::Uniform, TPlaneKind::Saturated, TPlaneKind::Tiny,
                              TPlaneKind::Diagonal, TPlaneKind::BeyondSobel};
  uint32_t seed = 1;
  for (const auto& size : sizes)
    for (const TPlaneKind kind : kinds) {
      const int32_t w = size[0], h = size[1];
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " kind " +
                   std::to_string(static_cast<int>(kind)));
      std::mt19937 rng(seed++);
      short_matrix gx, gy;
      gx.SetLength(w, h);
      gy.SetLength(w, h);
      for (int32_t x = 0; x < w; ++x)
        for (int32_t y = 0; y < h; ++y) {
          gx[x][y] = PlaneValue(kind, rng);
          // Diagonal planes make |gy| equal |gx| half of the time.
          gy[x][y] = kind == TPlaneKind::Diagonal && (rng() & 1) ? static_cast<int16_t>(-gx[x][y])
                                                                   : PlaneValue(kind, rng);
        }
      CTImage plain, fast;
      PlainThinning(gx, gy, plain);
      fast.Data.SetLength(w, h);  // filled with stale bytes below
      ForEachSimdTarget([&] {
        std::fill_n(fast.Data.data(), static_cast<size_t>(w) * h, uint8_t{0xAB});
        TSilentObserver silent;
        ThinSobelPlanes(gx, gy, fast, DetectionGradientScale, silent);
        ASSERT_EQ(fast.Width, w);
        ASSERT_EQ(fast.Height, h);
        for (int32_t x = 0; x < w; ++x)
          for (int32_t y = 0; y < h; ++y) ASSERT_EQ(fast.Data[x][y], plain.Data[x][y]) << x << "," << y;
      });
    }
}

TEST(SimdThinning, RefusesPlanesOfDifferentSizes) {
  short_matrix gx, gy;
  gx.SetLength(5, 5);
  gy.SetLength(5, 6);
  CTImage image;
  TSilentObserver silent;
  EXPECT_THROW(ThinSobelPlanes(gx, gy, image, DetectionGradientScale, silent), std::invalid_argument);
}

}  // namespace
