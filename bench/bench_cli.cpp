// What a user waits for: whole `korvella-cli detect PICTURE --json` processes,
// each a cold start (fresh process, fresh memory), on photos of 4000 x 3000
// (clean and textured) and 48 megapixels.
//
//   bench_cli [runs] [photo folder]
//
// Writes the photos into the folder (default: a folder in the system's
// temporary folder) unless they are there already, then prints per photo the
// least and the median CPU time (user + system) of the processes and their
// page faults. CPU time keeps the figures steady on a machine shared with
// other work.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

struct TPhoto {
  const char* File;
  int32_t Width, Height;
  int32_t Texture;  // background noise amplitude; 0 for a clean background
};

constexpr TPhoto kPhotos[] = {
    {"clean-4000x3000.bmp", 4000, 3000, 0},
    {"textured-4000x3000.bmp", 4000, 3000, 40},
    {"textured-8000x6000.bmp", 8000, 6000, 40},
};

std::string EnsurePhoto(const QString& folder, const TPhoto& photo) {
  const std::string path = QDir(folder).filePath(photo.File).toStdString();
  if (QFileInfo::exists(QString::fromStdString(path))) return path;
  // Balls of radius 30 in the file, 15 after halving, as in the samples.
  TSyntheticScene scene = DemoScene(photo.Width, photo.Height, 12, 11);
  for (TSyntheticBall& ball : scene.Balls) ball.Radius *= 2;
  scene.Texture = photo.Texture;
  TBitmap bitmap;
  RenderScene(scene, bitmap);
  bitmap.SaveToFile(path);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  QGuiApplication app(argc, argv);
  const int runs = CountArgument(argc, argv, 1, 5);
  const QString folder = PhotoFolder(argc, argv, 2);
  const std::string cli = KORVELLA_CLI;

  std::printf("korvella-cli detect PHOTO --json, %d fresh processes each\n", runs);
  for (const TPhoto& photo : kPhotos) {
    const std::string path = EnsurePhoto(folder, photo);
    std::vector<TProcessRun> processes;
    for (int run = 0; run < runs; ++run) processes.push_back(RunProcess(cli, {"detect", path, "--json"}));
    if (!SortedRuns(processes)) {
      std::printf("  %-24s failed\n", photo.File);
      continue;
    }
    const TProcessRun& best = processes.front();
    const TProcessRun& median = processes[processes.size() / 2];
    std::printf("  %-24s best %7.1f ms CPU, %6ld page faults; median %7.1f ms, %6ld faults\n",
                photo.File, best.CpuMs, best.PageFaults, median.CpuMs, median.PageFaults);
  }
  return 0;
}
