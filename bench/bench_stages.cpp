// Speed and memory of the kernel stages on a 2000 x 1500 picture with a dozen
// bright balls on a textured background.
//
//   bench_stages [runs]
//
// Prints CPU nanoseconds per pixel for each stage (fastest of the runs), the
// bytes per pixel the kernel's planes occupy and the process's peak resident
// set size.
#include <sys/resource.h>

#include <QGuiApplication>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/BenchSupport.h"
#include "imaging/Vision.h"
#include "platform/Raster.h"
#include "platform/RunObserver.h"
#include "reference/Labelling.h"
#include "reference/Voting.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

// The machine is shared, so stages are timed in the process's CPU time.
struct Clock {
  using time_point = double;
  static double now() { return ProcessCpuNanoseconds(); }
};

double Nanoseconds(double from, double to) { return to - from; }

long long ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  return 0;
}

long long PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

struct TStageTimes {
  double Create = 1e300, Voting = 1e300, Peaks = 1e300, Labels = 1e300;
};

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  QGuiApplication app(argc, argv);
  const int runs = CountArgument(argc, argv, 1, 5);
  const int32_t width = 2000, height = 1500;
  const double pixels = double(width) * height;

  TBitmap picture;
  RenderScene(DemoScene(width, height, 12, 7), picture);

  TStageTimes best;
  long long planeBytes = 0;
  int32_t regions = 0, largestVote = 0;
  for (int run = 0; run < runs; ++run) {
    TSilentObserver observer;
    const long long r0 = ResidentBytes();
    const Clock::time_point t0 = Clock::now();
    CVisionKernel kernel = CVisionKernel::CreateFromBitmap(picture, 'r');
    const Clock::time_point t1 = Clock::now();
    const long long r1 = ResidentBytes();

    float_matrix gradX, gradY;
    ComputeGradients(kernel, gradX, gradY, observer);
    const long long r2 = ResidentBytes();
    VoteCentres(kernel, gradX, gradY, observer);
    const Clock::time_point t2 = Clock::now();
    // Grey comes with the kernel, Accu with the votes; the gradients between.
    if (run == 0) planeBytes = (r1 - r0) + (ResidentBytes() - r2);
    largestVote = *std::max_element(kernel.AccuPlane(), kernel.AccuPlane() + width * height);

    kernel.ExtractPeaks(40, 20, 10);
    const Clock::time_point t3 = Clock::now();

    const int32_t n = LabelRegions(kernel);
    tLabelObjcts objects;
    CollectObjects(kernel, n, objects);
    const Clock::time_point t4 = Clock::now();
    regions = n;

    best.Create = std::min(best.Create, Nanoseconds(t0, t1));
    best.Voting = std::min(best.Voting, Nanoseconds(t1, t2));
    best.Peaks = std::min(best.Peaks, Nanoseconds(t2, t3));
    best.Labels = std::min(best.Labels, Nanoseconds(t3, t4));
  }

  std::printf("picture %d x %d, 12 balls, fastest of %d runs\n", width, height, runs);
  std::printf("  CreateFromBitmap                %7.2f ns/pixel\n", best.Create / pixels);
  std::printf("  ComputeGradients + VoteCentres  %7.2f ns/pixel  (target 20)\n",
              best.Voting / pixels);
  std::printf("  ExtractPeaks(40, 20, 10)        %7.2f ns/pixel  (target 5)\n",
              best.Peaks / pixels);
  std::printf("  LabelRegions + CollectObjects   %7.2f ns/pixel  (target 15)\n",
              best.Labels / pixels);
  std::printf("  kernel planes (Grey + Accu)     %7.2f bytes/pixel resident (target 5, gradients aside)\n",
              planeBytes / pixels);
  std::printf("  peak resident set               %7.1f MB (%.2f bytes/pixel)\n",
              PeakResidentBytes() / 1048576.0, PeakResidentBytes() / pixels);
  std::printf("  largest vote %d, centre regions %d\n", largestVote, regions);
  return 0;
}
