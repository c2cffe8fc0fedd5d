// Speed and memory of the whole detection run, stage by stage, on pictures
// of the halved size a 4000 x 3000 photo gives (textured, clean, and one where
// a ball sits in a web of bright lines, so that its matched edge object has
// tens of thousands of border pixels) and of a halved 48-megapixel photo.
//
//   bench_detection [runs]
//
// Prints the CPU time of every stage in nanoseconds per pixel (the warm run
// with the least CPU time), the cold first run of a picture (fresh memory)
// against the best warm one with their page faults, and the peak memory the
// first run adds beyond the picture, in bytes per pixel. CPU time keeps the
// figures steady on a machine shared with other work. The runs draw every
// page, as the window does.
#include <QGuiApplication>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "detection/DetectRefBalls.h"
#include "platform/PlaneCache.h"
#include "platform/Raster.h"
#include "platform/RunObserver.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU time since the previous stage end, summed per stage name, in run order.
class TStageTimes : public TStageListener {
 public:
  void Start() {
    FNames.clear();
    FNanoseconds.clear();
    FLast = ProcessCpuNanoseconds();
  }
  void StageDone(const char* stage) override {
    const double now = ProcessCpuNanoseconds();
    if (!FNanoseconds.count(stage)) FNames.push_back(stage);
    FNanoseconds[stage] += now - FLast;
    FLast = now;
  }
  const std::vector<std::string>& Names() const { return FNames; }
  double Nanoseconds(const std::string& stage) const { return FNanoseconds.at(stage); }
  double Total() const {
    double sum = 0;
    for (const auto& [name, ns] : FNanoseconds) sum += ns;
    return sum;
  }

 private:
  std::vector<std::string> FNames;
  std::map<std::string, double> FNanoseconds;
  double FLast = 0;
};

// Resident set size and its peak, in bytes, from /proc/self/status.
long long StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long long kilobytes = 0;
  std::string unit;
  while (status >> name) {
    if (name == key) {
      status >> kilobytes >> unit;
      return kilobytes * 1024;
    }
    std::getline(status, unit);
  }
  return -1;
}

// Lets the next peak reading start from the present size (Linux 4.0 and later).
bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

struct TOutcome {
  double BytesPerPixel = 0;
  double ColdNs = 0;
  long ColdFaults = 0, WarmFaults = 0;
  double BestNs = 0;
  double BestWallNs = 0;
  TStageTimes Best;
  size_t Matched = 0, Accepted = 0, LongestBorder = 0;
};

TOutcome Measure(const TBitmap& original, int runs) {
  const int32_t width = original.Width(), height = original.Height();
  TOutcome outcome;
  TBitmap picture, accu, edge, vote;
  CTImage edgeImage, magImage;
  TPlaneCache planes;  // kept between runs, as the window keeps them
  for (int run = 0; run < runs; ++run) {
    picture.Assign(original.Image().copy());  // each run marks its picture
    TDetectionTargets targets{picture, accu, edge, vote, 500, 415,
                              2 * width, 2 * height, edgeImage, magImage};
    tLabelObjcts objects;
    TSilentObserver silent;
    TStageTimes times;
    const long long before = StatusBytes("VmRSS:");
    const bool peakReset = run == 0 && ResetPeak();
    const long faults = PageFaults();
    times.Start();
    const Clock::time_point start = Clock::now();
    {
      const TPlaneCache::TUse use(planes, width, height);
      DetectRefBalls(targets, objects, silent, nullptr, &times);
    }
    const double wall = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    if (run == 0) {
      outcome.ColdNs = times.Total();
      outcome.ColdFaults = PageFaults() - faults;
    }
    if (run == 0) {
      const long long peak = StatusBytes("VmHWM:");
      outcome.BytesPerPixel = peakReset && before > 0 && peak > 0
                                  ? static_cast<double>(peak - before) / (double{1} * width * height)
                                  : -1;
      outcome.Matched = objects.size();
      for (const tLabelObs& o : objects) {
        outcome.Accepted += o.IsBall;
        outcome.LongestBorder = std::max(outcome.LongestBorder, o.Border.size());
      }
    }
    // The first run is the cold one; with more runs, the warm best excludes it.
    if (run <= 1 || times.Total() < outcome.BestNs) {
      outcome.WarmFaults = PageFaults() - faults;
      outcome.BestNs = times.Total();
      outcome.BestWallNs = wall;
      outcome.Best = times;
    }
  }
  return outcome;
}

void Print(const char* title, const TBitmap& picture, const TOutcome& o) {
  const double pixels = static_cast<double>(picture.Width()) * picture.Height();
  std::printf("%s: %d x %d, %zu matched, %zu accepted, longest matched border %zu pixels\n",
              title, picture.Width(), picture.Height(), o.Matched, o.Accepted, o.LongestBorder);
  for (const std::string& name : o.Best.Names())
    std::printf("  %-14s %8.2f ns/pixel\n", name.c_str(), o.Best.Nanoseconds(name) / pixels);
  std::printf("  %-14s %8.2f ns/pixel CPU, %.2f ns/pixel wall (%.1f ms CPU, %ld page faults)\n",
              "warm run", o.BestNs / pixels, o.BestWallNs / pixels, o.BestNs / 1e6, o.WarmFaults);
  std::printf("  %-14s %8.2f ns/pixel CPU (%.1f ms CPU, %ld page faults)\n", "cold run",
              o.ColdNs / pixels, o.ColdNs / 1e6, o.ColdFaults);
  if (o.BytesPerPixel >= 0)
    std::printf("  peak memory    %8.2f bytes/pixel beyond the picture (target 40)\n\n",
                o.BytesPerPixel);
  else
    std::printf("  peak memory    not measurable here (no /proc/self/clear_refs)\n\n");
}

double SegmentDistance(double x, double y, double ax, double ay, double bx, double by) {
  const double vx = bx - ax, vy = by - ay, wx = x - ax, wy = y - ay;
  const double t = std::clamp((vx * wx + vy * wy) / (vx * vx + vy * vy), 0.0, 1.0);
  const double dx = wx - t * vx, dy = wy - t * vy;
  return std::sqrt(dx * dx + dy * dy);
}

// Bright lines two pixels wide, in point-symmetric pairs about the ball so
// that their web's centroid stays near the ball's centre, four of them
// running into the ball: the ball's outline and the web form one edge object.
void DrawWeb(const TSyntheticBall& ball, int32_t lines, double reach, TBitmap& picture) {
  struct TSegment {
    double ax, ay, bx, by;
  };
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> offset(-reach, reach);
  std::vector<TSegment> segments;
  for (int32_t i = 0; i < lines; ++i) {
    const double ax = offset(rng), ay = offset(rng);
    const double bx = i < 4 ? -ax : offset(rng), by = i < 4 ? -ay : offset(rng);
    segments.push_back({ax, ay, bx, by});
    segments.push_back({-ax, -ay, -bx, -by});
  }
  const int32_t x0 = std::max(0, static_cast<int32_t>(ball.X - reach));
  const int32_t x1 = std::min(picture.Width() - 1, static_cast<int32_t>(ball.X + reach));
  const int32_t y0 = std::max(0, static_cast<int32_t>(ball.Y - reach));
  const int32_t y1 = std::min(picture.Height() - 1, static_cast<int32_t>(ball.Y + reach));
  for (int32_t y = y0; y <= y1; ++y) {
    uint8_t* row = picture.ScanLine(y);
    for (int32_t x = x0; x <= x1; ++x) {
      const double dx = x - ball.X, dy = y - ball.Y;
      if (std::sqrt(dx * dx + dy * dy) < ball.Radius) continue;
      for (const TSegment& s : segments) {
        if (SegmentDistance(dx, dy, s.ax, s.ay, s.bx, s.by) > 1.0) continue;
        row[3 * x] = 150;
        row[3 * x + 1] = 190;
        row[3 * x + 2] = 220;
        break;
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  QGuiApplication app(argc, argv);
  const int runs = CountArgument(argc, argv, 1, 3);

  // A 4000 x 3000 photo shown halved, a dozen balls of radius 15.
  TBitmap demo;
  RenderScene(DemoScene(2000, 1500, 12, 11), demo);
  Print("demo picture", demo, Measure(demo, runs));

  // The same on a flat background.
  TSyntheticScene clean = DemoScene(2000, 1500, 12, 11);
  clean.Texture = 0;
  TBitmap flat;
  RenderScene(clean, flat);
  Print("clean picture", flat, Measure(flat, runs));

  // Ten balls, one of them caught in a web of 80 lines; the ten centres
  // leave a peak pass for the web ball.
  const TSyntheticScene scene = DemoScene(2000, 1500, 10, 11);
  TBitmap web;
  RenderScene(scene, web);
  DrawWeb(scene.Balls[4], 40, 350, web);
  Print("web picture", web, Measure(web, runs));

  // A 48-megapixel photo shown halved.
  TBitmap large;
  RenderScene(DemoScene(4000, 3000, 24, 11), large);
  Print("48 MP picture", large, Measure(large, runs));
  return 0;
}
