// Edge map stages on a 2000 x 1500 picture: a noisy background with bright
// discs, Sobel gradients divided by 20 as the detection run passes them.
// Prints nanoseconds per pixel of the best of several runs per stage, in
// thread CPU time so that other work on a shared machine counts less.
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "edges/uCanny.h"
#include "reference/Thinning.h"

namespace {

constexpr int32_t kWidth = 2000, kHeight = 1500;

CTImage MakeImage(int32_t width, int32_t height) {
  CTImage image;
  image.Data.SetLength(width, height);
  image.Width = width;
  image.Height = height;
  return image;
}

byte_matrix NoisyDiscs() {
  byte_matrix grey;
  grey.SetLength(kWidth, kHeight);
  struct TDisc {
    int32_t X, Y, R;
  };
  const TDisc discs[] = {{300, 300, 120}, {1000, 700, 200}, {1600, 400, 80}, {500, 1100, 150}, {1500, 1200, 60}};
  uint32_t state = 12345;
  for (int32_t x = 0; x < kWidth; ++x)
    for (int32_t y = 0; y < kHeight; ++y) {
      state = state * 1664525u + 1013904223u;
      int value = 50 + x / 40 + static_cast<int>(state >> 27);  // ramp plus noise 0..31
      for (const TDisc& d : discs)
        if ((x - d.X) * (x - d.X) + (y - d.Y) * (y - d.Y) <= d.R * d.R) value += 40;
      grey[x][y] = static_cast<uint8_t>(std::min(value, 255));
    }
  return grey;
}

void Sobel(const byte_matrix& g, float_matrix& gx, float_matrix& gy) {
  gx.SetLength(kWidth, kHeight);
  gy.SetLength(kWidth, kHeight);
  for (int32_t x = 1; x < kWidth - 1; ++x)
    for (int32_t y = 1; y < kHeight - 1; ++y) {
      const int sx = g[x + 1][y - 1] + 2 * g[x + 1][y] + g[x + 1][y + 1] - g[x - 1][y - 1] - 2 * g[x - 1][y] -
                     g[x - 1][y + 1];
      const int sy = g[x - 1][y + 1] + 2 * g[x][y + 1] + g[x + 1][y + 1] - g[x - 1][y - 1] - 2 * g[x][y - 1] -
                     g[x + 1][y - 1];
      gx[x][y] = sx / 20.0;
      gy[x][y] = sy / 20.0;
    }
}

template <typename F>
double BestNsPerPixel(int runs, F&& stage) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const double start = ProcessCpuNanoseconds();
    stage();
    best = std::min(best, ProcessCpuNanoseconds() - start);
  }
  return best / (static_cast<double>(kWidth) * kHeight);
}

}  // namespace

int main() {
  float_matrix gx, gy;
  Sobel(NoisyDiscs(), gx, gy);
  CTImage mag = MakeImage(kWidth, kHeight);
  CTImage edges = MakeImage(kWidth, kHeight);

  const double nms = BestNsPerPixel(5, [&] { NonMaxSuppression(gy, gx, mag); });
  const double hysteresis = BestNsPerPixel(5, [&] { Hysteresis(1, 60, edges, mag); });
  // Worst case: a blank magnitude image makes every pixel a seed.
  CTImage blank = MakeImage(kWidth, kHeight);
  CTImage allEdges = MakeImage(kWidth, kHeight);
  const double allEdge = BestNsPerPixel(3, [&] { Hysteresis(1, 60, allEdges, blank); });

  int32_t seed = 1, follow = 60;
  AutoThresholds(mag, seed, follow);
  int64_t marked = 0;
  for (int32_t x = 0; x < kWidth; ++x)
    for (int32_t y = 0; y < kHeight; ++y) marked += edges.Data[x][y] != 0;

  std::printf("edge map %d x %d, seed %d, follow %d, %.2f %% edge pixels\n", kWidth, kHeight, seed, follow,
              100.0 * static_cast<double>(marked) / (static_cast<double>(kWidth) * kHeight));
  std::printf("NonMaxSuppression  %6.2f ns/pixel\n", nms);
  std::printf("Hysteresis         %6.2f ns/pixel\n", hysteresis);
  std::printf("Hysteresis, blank  %6.2f ns/pixel (every pixel an edge)\n", allEdge);
  return 0;
}
