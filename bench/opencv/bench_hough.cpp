// Side by side on one core: our whole detection run (as `korvella-cli detect
// --json` runs it, drawing nothing) against OpenCV's HoughCircles
// (HOUGH_GRADIENT, dp 1, minDist 10, param1 100, param2 20, radii 8 to 22)
// on the same halved red channel of a 4000 x 3000 photo.
//
//   bench_hough textured|clean [runs]
//
// Cold is each side's first run in its fresh process (fresh memory, first use
// of its code), warm the least CPU time of the further runs; ours reuse the
// planes of the run before as the window does. OpenCV is
// used here only, never by the program or its tests.
#include <QGuiApplication>
#include <sys/wait.h>
#include <unistd.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/BenchSupport.h"
#include "detection/DetectRefBalls.h"
#include "imaging/PictureFile.h"
#include "platform/ColumnBands.h"
#include "platform/PlaneCache.h"
#include "platform/RunObserver.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

double CpuMs() { return 1e-6 * ProcessCpuNanoseconds(); }

struct TTimes {
  double Cold = 0, Warm = 0;
};

// Takes one run's CPU time into the figures: the first is the cold one.
void Take(TTimes& t, int run, const std::function<void()>& work) {
  const double start = CpuMs();
  work();
  const double ms = CpuMs() - start;
  if (run == 0) t.Cold = ms;
  else if (run == 1 || ms < t.Warm) t.Warm = ms;
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  QGuiApplication app(argc, argv);
  const bool clean = argc > 1 && std::strcmp(argv[1], "clean") == 0;
  const int runs = CountArgument(argc, argv, 2, 6, 2);
  cv::setNumThreads(1);

  // The photo at full size, halved as the program halves it on opening.
  TSyntheticScene scene = DemoScene(4000, 3000, 12, 11);
  for (TSyntheticBall& ball : scene.Balls) ball.Radius *= 2;
  scene.Texture = clean ? 0 : 40;
  TBitmap photo;
  RenderScene(scene, photo);
  HalveBitmap(photo);
  const int width = photo.Width(), height = photo.Height();

  // OpenCV's input: the red channel, row-major.
  cv::Mat red(height, width, CV_8UC1);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = photo.ScanLine(y);
    uint8_t* out = red.ptr<uint8_t>(y);
    for (int x = 0; x < width; ++x) out[x] = row[3 * x + 2];
  }

  TBitmap picture, accu, edge, vote;
  CTImage edgeImage, magImage;
  size_t balls = 0;
  TPlaneCache planes;  // kept between runs, as the window keeps them
  TTimes ours, opencv;
  std::vector<cv::Vec3f> circles;
  auto runOurs = [&] {
    const TColumnBands::TSingle oneCore;  // one core each, as OpenCV's side
    const TPlaneCache::TUse use(planes, width, height);
    picture.Assign(photo.Image());  // shares the pixels with the photo, as the window's picture does
    TDetectionTargets targets{picture, accu, edge, vote, 500, 415, 2 * width, 2 * height, edgeImage, magImage};
    targets.Draw = TDrawings{false, false, false, TDrawings::NoChart};
    tLabelObjcts objects;
    TSilentObserver silent;
    DetectRefBalls(targets, objects, silent);
    balls = static_cast<size_t>(std::count_if(objects.begin(), objects.end(), [](const tLabelObs& o) { return o.IsBall; }));
  };
  auto runOpenCv = [&] { cv::HoughCircles(red, circles, cv::HOUGH_GRADIENT, 1, 10, 100, 20, 8, 22); };

  // OpenCV's side runs in a process of its own, forked before our first run,
  // so that neither side's allocations shape the other's memory: in one
  // process, the heap our runs leave behind made OpenCV's runs a third slower.
  int toChild[2], fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return 1;
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    int run = 0, count = 0;
    while (read(toChild[0], &count, sizeof count) == sizeof count && count > 0) {
      for (int i = 0; i < count; ++i) Take(opencv, run + i, runOpenCv);
      run += count;
      const size_t found = circles.size();
      if (write(fromChild[1], &opencv, sizeof opencv) != sizeof opencv ||
          write(fromChild[1], &found, sizeof found) != sizeof found)
        _exit(1);
    }
    _exit(0);
  }
  size_t found = 0;
  // The two take turns in rounds of a few runs each, so that a machine that
  // slows down for a while slows both alike, while each side's runs follow
  // one another as in a long-lived process.
  constexpr int kRounds = 3;
  for (int round = 0, run = 0; round < kRounds; ++round) {
    const int count = (runs - run + kRounds - round - 1) / (kRounds - round);
    for (int i = 0; i < count; ++i) Take(ours, run + i, runOurs);
    if (write(toChild[1], &count, sizeof count) != sizeof count ||
        read(fromChild[0], &opencv, sizeof opencv) != sizeof opencv ||
        read(fromChild[0], &found, sizeof found) != sizeof found)
      return 1;
    run += count;
  }
  const int stop = 0;
  if (write(toChild[1], &stop, sizeof stop) != sizeof stop) return 1;
  waitpid(child, nullptr, 0);

  std::printf("%s %d x %d (halved 4000 x 3000), %d runs, CPU ms: %zu balls ours, %zu circles OpenCV\n",
              clean ? "clean" : "textured", width, height, runs, balls, found);
  std::printf("  %-6s ours %8.1f   OpenCV %8.1f   ratio %5.2f\n", "cold", ours.Cold, opencv.Cold,
              ours.Cold / opencv.Cold);
  std::printf("  %-6s ours %8.1f   OpenCV %8.1f   ratio %5.2f\n", "warm", ours.Warm, opencv.Warm,
              ours.Warm / opencv.Warm);
  return 0;
}
