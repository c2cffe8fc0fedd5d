// What the perspective model costs a user: whole `korvella-cli area`
// processes, each a cold start, on a 4000 x 3000 camera JPEG (ray-cast under
// sky and lamp, 5 balls of 7.5 mm, a leaf, the focal length in its EXIF):
// the plain area of the clicked leaf, the same with `--model perspective`,
// and five regions with it. Prints the least and the median CPU time
// (user + system) and the peak memory of each, and the ratios of the medians;
// then the same for the photo without EXIF, where the balls give the focal length.
//
//   bench_perspective [runs] [photo folder] [program]   (default: the korvella-cli built beside it)
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "tools/photocheck/ExifJpeg.h"
#include "tools/synthetic/LitPhoto.h"

namespace {

constexpr int kFocal35 = 28;

TCameraPhoto Photo() {
  TScenePlan plan;
  plan.Width = 4000, plan.Height = 3000, plan.Focal35 = kFocal35, plan.Distance = 330, plan.Balls = 5;
  return PlannedPhoto(plan);
}

// The photo with its focal length in the EXIF, and without: then the
// model takes the balls' own.
bool EnsurePhotos(const TCameraPhoto& photo, const std::string& withFocal, const std::string& without) {
  if (QFileInfo::exists(QString::fromStdString(withFocal)) && QFileInfo::exists(QString::fromStdString(without)))
    return true;
  TLighting light = LampLight(60);
  light.LampRadius = 8;
  TBitmap bitmap;
  RenderLitPhoto(photo, light, bitmap);
  return WriteExifJpeg(withFocal, bitmap.Image(), {{EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, EXIF_FORMAT_SHORT, kFocal35}}) &&
         bitmap.Image().save(QString::fromStdString(without), "JPEG", 95);
}

std::string PolygonArgument(const std::vector<TPoint>& polygon) {
  std::string argument;
  for (const TPoint& p : polygon) {
    if (!argument.empty()) argument += ' ';
    argument += std::to_string(p.X) + "," + std::to_string(p.Y);
  }
  return argument;
}

// Median CPU milliseconds of the runs, NaN when one failed.
double Measure(const char* what, const std::string& cli, const std::vector<std::string>& arguments, int runs) {
  std::vector<TProcessRun> processes;
  for (int run = 0; run < runs; ++run) processes.push_back(RunProcess(cli, arguments));
  if (!SortedRuns(processes)) {
    std::printf("  %-34s failed\n", what);
    return NAN;
  }
  const TProcessRun& median = processes[processes.size() / 2];
  std::printf("  %-34s best %7.1f ms CPU; median %7.1f ms, peak %6.1f MB\n", what, processes.front().CpuMs,
              median.CpuMs, median.PeakKilobytes / 1024.0);
  return median.CpuMs;
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  QGuiApplication app(argc, argv);
  const int runs = CountArgument(argc, argv, 1, 5);
  const QString folder = PhotoFolder(argc, argv, 2);
  const std::string cli = argc > 3 ? argv[3] : KORVELLA_CLI;
  const TCameraPhoto photo = Photo();
  const std::string withFocal = QDir(folder).filePath("leaf-5-balls-4000x3000.jpg").toStdString();
  const std::string without = QDir(folder).filePath("leaf-5-balls-4000x3000-no-exif.jpg").toStdString();
  if (!EnsurePhotos(photo, withFocal, without)) return 1;
  const std::string polygon = PolygonArgument(ClickedOutline(photo));
  for (const std::string& path : {withFocal, without}) {
    const std::vector<std::string> one = {"area", path, "--polygon", polygon};
    std::vector<std::string> corrected = one, five = one;
    for (int k = 1; k < 5; ++k) five.insert(five.end(), {"--polygon", polygon});
    for (std::vector<std::string>* arguments : {&corrected, &five})
      arguments->insert(arguments->end(), {"--model", "perspective"});
    std::printf("korvella-cli area %s, %d fresh processes each\n", QFileInfo(QString::fromStdString(path)).fileName().toUtf8().constData(), runs);
    const double plain = Measure("plain, one polygon", cli, one, runs);
    const double perspective = Measure("--model perspective, one polygon", cli, corrected, runs);
    const double regions = Measure("--model perspective, five polygons", cli, five, runs);
    std::printf("perspective / plain %.2f; five regions / one %.2f\n", perspective / plain, regions / perspective);
  }
  return 0;
}
