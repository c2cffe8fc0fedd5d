// What opening a photo costs against the usual decoder: whole `korvella-cli
// detect PHOTO --json` processes (the default scale search) beside processes
// that only read the same file with OpenCV's imread, each on one core, each a
// cold start. Prints the least and the median CPU time (user + system) and
// the peak memory of each, and the ratio of the medians. OpenCV is used here
// only, never by the program or its tests.
//
//   bench_decode PHOTO [runs]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"

namespace {

void Print(const char* what, std::vector<TProcessRun>& runs) {
  if (!SortedRuns(runs)) {
    std::printf("  %-28s failed\n", what);
    return;
  }
  const TProcessRun& median = runs[runs.size() / 2];
  std::printf("  %-28s best %7.1f ms CPU; median %7.1f ms, peak %6.1f MB\n", what, runs.front().CpuMs, median.CpuMs,
              median.PeakKilobytes / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[1], "--imread") == 0) {  // the child that reads
    cv::setNumThreads(1);
    return cv::imread(argv[2], cv::IMREAD_COLOR).empty() ? 1 : 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "bench_decode PHOTO [runs]\n");
    return 2;
  }
  const std::string photo = argv[1];
  const int runs = CountArgument(argc, argv, 2, 5);
  std::vector<TProcessRun> ours, theirs;
  for (int run = 0; run < runs; ++run) {
    ours.push_back(RunProcess(KORVELLA_CLI, {"detect", photo, "--json"}));
    theirs.push_back(RunProcess("/proc/self/exe", {"--imread", photo}));
  }
  std::printf("%s, %d fresh processes each\n", photo.c_str(), runs);
  Print("korvella-cli detect --json", ours);
  Print("OpenCV imread", theirs);
  if (SortedRuns(ours) && SortedRuns(theirs))
    std::printf("detect / imread %.2f\n", ours[runs / 2].CpuMs / theirs[runs / 2].CpuMs);
  return 0;
}
