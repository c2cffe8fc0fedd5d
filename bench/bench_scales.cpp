// The ball search over picture scales: what the automatic search costs
// against the halved picture's run alone, with and without the picture at
// full size, and how exactly it measures balls only other scales find.
//
//   bench_scales [rounds]            accuracy and cost tables
//   bench_scales accuracy D ...      the accuracy table for these diameters, ball by ball
//   bench_scales cost [rounds]       the cost table alone
//   bench_scales band FROM TO STEP   which diameters each single scale accepts
//   bench_scales scales [rounds [W H]]  the automatic search's cost on the mixed photo (8000 x 6000
//                                    unless given) scale by scale, stage by stage
//   bench_scales camera              rendered camera photos by lens and distance, halved picture
//                                    alone against the automatic search, with the perspective model
//   bench_scales outline D ...       the outline fit alone on balls of these diameters, drawn
//                                    clean and through JPEG 85, from a guess a tenth off
//   bench_scales photo W H FILE      writes the mixed photo as a JPEG of quality 85, to time
//                                    korvella-cli on it as a whole process
#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchSupport.h"
#include "detection/BallOutline.h"
#include "detection/ScaleSearch.h"
#include "imaging/AreaReduction.h"
#include "imaging/PictureFile.h"
#include <map>
#include <string>
#include "tools/photocheck/MeasurePhoto.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

// A photo as a phone gives it, the loaded picture and its halved one.
struct TPhoto {
  TBitmap Full, Halved;
  TSyntheticScene Scene;
};

void MakePhoto(TPhoto& photo, int32_t width, int32_t height, const std::vector<double>& diameters, uint32_t seed) {
  photo.Scene = BallSizesScene(width, height, diameters, seed);
  RenderScene(photo.Scene, photo.Full);
  JpegRoundTrip(photo.Full, 85);
  photo.Halved.Assign(photo.Full.Image().copy());
  HalveBitmap(photo.Halved);
}

struct TRun {
  tLabelObjcts Objects;
  TScaleReport Report;
  double Seconds = 0;
};

TRun Detect(const TPhoto& photo, const TScaleChoice& choice) {
  TBitmap picture, accu, edge, votes;
  picture.Assign(photo.Halved.Image());
  CTImage edgeImage, magImage;
  TDetectionTargets targets{picture, accu, edge, votes, 500, 415, photo.Full.Width(), photo.Full.Height(),
                            edgeImage, magImage};
  targets.Draw = TDrawings{false, false, false, TDrawings::NoChart};
  TSilentObserver observer;
  TRun run;
  const double start = ProcessCpuNanoseconds();
  DetectAtScales(targets, run.Objects, observer, choice, &run.Report);
  run.Seconds = (ProcessCpuNanoseconds() - start) / 1e9;
  return run;
}

TScaleChoice Choice(bool automatic, double reduction, const TPhoto* fullFrom) {
  TScaleChoice choice;
  choice.Automatic = automatic;
  choice.Reduction = reduction;
  if (fullFrom) choice.LoadFullPicture = [fullFrom](TBitmap& full) { full.Assign(fullFrom->Full.Image()); };
  return choice;
}

// The accepted entry nearest to the ball (halved pixels), or -1.
int MatchBall(const TRun& run, const TSyntheticBall& ball) {
  const double x = (ball.X - 0.5) / 2, y = (ball.Y - 0.5) / 2;
  for (size_t i = 0; i < run.Objects.size(); ++i) {
    const tLabelObs& o = run.Objects[i];
    if (o.IsBall && std::hypot(o.X - x, o.Y - y) < ball.Radius / 2) return static_cast<int>(i);
  }
  return -1;
}

int CountBalls(const TRun& run) {
  int n = 0;
  for (const tLabelObs& o : run.Objects) n += o.IsBall;
  return n;
}

void Band(double from, double to, double step) {
  const double scales[] = {1, 1.41421356, 2, 2.82842712};
  std::printf("diameter  accepted of 4 at reduction 1 / 1.41 / 2 / 2.83\n");
  for (double d = from; d <= to + 1e-9; d += step) {
    TPhoto photo;
    MakePhoto(photo, static_cast<int32_t>(d * 12), static_cast<int32_t>(d * 9), {d, d, d, d}, 5);
    std::printf("%8.1f ", d);
    for (double r : scales) std::printf("  %d", CountBalls(Detect(photo, Choice(false, r, &photo))));
    std::printf("\n");
  }
}

void Cost(int rounds) {
  std::printf("cost, fastest of %d rounds (process CPU seconds per run)\n", rounds);
  std::printf("balls the halved picture finds (48-64 px), then balls of 56, 150 and 400 px\n");
  std::printf("photo          halved run  automatic  ratio   automatic+full  ratio   mixed: halved  automatic  ratio\n");
  const int32_t sizes[][2] = {{3000, 2000}, {4000, 3000}, {8000, 6000}};
  for (const auto& size : sizes) {
    TPhoto photo, mixed;
    MakePhoto(photo, size[0], size[1], {56, 56, 64, 64, 48, 48}, 3);
    MakePhoto(mixed, size[0], size[1], {56, 150, 400, 56, 150, 400}, 3);
    // The fastest of the rounds, each kind in turn, after one round that
    // brings the memory in: the figures least disturbed by other work.
    double halved = 1e9, automatic = 1e9, withFull = 1e9, mixedHalved = 1e9, mixedAutomatic = 1e9;
    for (int r = 0; r <= rounds; ++r) {
      const double h = Detect(photo, Choice(false, 2, nullptr)).Seconds;
      const double a = Detect(photo, Choice(true, 2, nullptr)).Seconds;
      // The full picture's run, as when no other scale accepts a ball.
      const double f = a + Detect(photo, Choice(false, 1, &photo)).Seconds;
      const double mh = Detect(mixed, Choice(false, 2, nullptr)).Seconds;
      const double ma = Detect(mixed, Choice(true, 2, nullptr)).Seconds;
      if (r == 0) continue;
      halved = std::min(halved, h);
      automatic = std::min(automatic, a);
      withFull = std::min(withFull, f);
      mixedHalved = std::min(mixedHalved, mh);
      mixedAutomatic = std::min(mixedAutomatic, ma);
    }
    std::printf("%5d x %-5d  %9.3f  %9.3f  %5.2f   %14.3f  %5.2f   %13.3f  %9.3f  %5.2f\n", size[0], size[1],
                halved, automatic, automatic / halved, withFull, withFull / halved, mixedHalved, mixedAutomatic,
                mixedAutomatic / mixedHalved);
  }
}

void Accuracy(const std::vector<double>& diameters, bool verbose) {
  std::printf("pixel diameter of balls only other scales find (automatic search, JPEG 85)\n");
  std::printf("photo diameter  found at  measured (halved px)  error %%\n");
  for (double d : diameters) {
    const int32_t cell = static_cast<int32_t>(d * 1.6 + 40);
    TPhoto photo;
    MakePhoto(photo, 3 * cell, 2 * cell, std::vector<double>(6, d), 9);
    const TRun run = Detect(photo, Choice(true, 2, &photo));
    double worst = 0, sum = 0;
    int found = 0;
    for (const TSyntheticBall& ball : photo.Scene.Balls) {
      const int i = MatchBall(run, ball);
      if (i < 0) continue;
      ++found;
      const double measured = run.Objects[i].RMin + run.Objects[i].RMax;
      const double error = 100 * (measured - ball.Radius) / ball.Radius;
      if (verbose)
        std::printf("  ball at %.2f,%.2f (halved %.2f,%.2f): object %d at %d,%d diameter %.3f\n", ball.X, ball.Y,
                    (ball.X - 0.5) / 2, (ball.Y - 0.5) / 2, i, run.Objects[i].X, run.Objects[i].Y, measured);
      sum += measured;
      if (std::abs(error) > std::abs(worst)) worst = error;
    }
    std::string scales;
    for (double r : run.Report.Found) scales += ReductionText(r) + " ";
    std::printf("%14.0f  %-8s  %d/6 mean %9.3f (true %8.3f)  worst %+.3f  invented %d\n", d, scales.c_str(), found,
                found ? sum / found : 0, d / 2, worst, CountBalls(run) - found);
  }
}


// Adds up the CPU time of each stage a run names.
class TStageTimes : public TStageListener {
 public:
  TStageTimes() : FLast(ProcessCpuNanoseconds()) {}
  void StageDone(const char* stage) override {
    const double now = ProcessCpuNanoseconds();
    Seconds[stage] += (now - FLast) / 1e9;
    FLast = now;
  }
  std::map<std::string, double> Seconds;

 private:
  double FLast;
};

// The automatic search on the cost table's mixed photo (balls of 56, 150 and
// 400 px), scale by scale: its reduction, the detection's stages and the
// outline fits of the balls it accepts; the run with the least CPU time.
void Scales(int rounds, int32_t width, int32_t height) {
  TPhoto photo;
  MakePhoto(photo, width, height, {56, 150, 400, 56, 150, 400}, 3);
  std::map<std::string, double> stages;
  double least = 1e9;
  for (int round = 0; round <= rounds; ++round) {
    TBitmap picture, accu, edge, votes;
    picture.Assign(photo.Halved.Image());
    CTImage edgeImage, magImage;
    TDetectionTargets targets{picture, accu, edge, votes, 500, 415, width, height, edgeImage, magImage};
    targets.Draw = TDrawings{false, false, false, TDrawings::NoChart};
    TSilentObserver observer;
    tLabelObjcts objects;
    TStageTimes times;
    const double start = ProcessCpuNanoseconds();
    DetectAtScales(targets, objects, observer, Choice(true, 2, nullptr), nullptr, nullptr, &times);
    const double seconds = (ProcessCpuNanoseconds() - start) / 1e9;
    if (round > 0 && seconds < least) least = seconds, stages = times.Seconds;
  }
  std::printf("%d x %d, mixed balls, automatic search: %.1f CPU ms, fastest of %d rounds\n", width, height,
              1e3 * least, rounds);
  // Per scale in the order run: reduction, detection, outlines, then the detection's stages.
  std::vector<std::string> scales;
  std::map<std::string, std::map<std::string, double>> byScale;
  for (const auto& [name, seconds] : stages) {
    const size_t gap = name.find(' ');
    const std::string scale = name.substr(0, gap), stage = name.substr(gap + 1);
    if (byScale.find(scale) == byScale.end()) scales.push_back(scale);
    byScale[scale][stage] = seconds;
  }
  std::sort(scales.begin(), scales.end(), [](const std::string& a, const std::string& b) {
    return std::atof(a.c_str()) < std::atof(b.c_str());
  });
  for (const std::string& scale : scales) {
    double detect = 0;
    for (const auto& [stage, seconds] : byScale[scale])
      if (stage != "reduce" && stage != "outline") detect += seconds;
    std::printf("reduction %5s: reduce %7.2f  detect %7.2f  outline %6.2f\n", scale.c_str(),
                1e3 * byScale[scale]["reduce"], 1e3 * detect, 1e3 * byScale[scale]["outline"]);
    for (const auto& [stage, seconds] : byScale[scale])
      if (stage != "reduce" && stage != "outline") std::printf("      %-22s %6.2f\n", stage.c_str(), 1e3 * seconds);
  }
}

// The fit's own error, apart from the search: twelve balls of each diameter
// at scattered sub-pixel places, fitted where they are drawn.
void Outline(const std::vector<double>& diameters) {
  std::printf("outline fit from a guess 10 %% off, 12 balls each, diameter error in %% (mean, worst)\n");
  std::printf("photo diameter   clean: mean  sd  worst  CPU per fit   JPEG 85: mean  sd  worst  CPU per fit\n");
  for (double d : diameters) {
    const int32_t cell = static_cast<int32_t>(d * 1.6 + 40);
    std::printf("%14.1f", d);
    for (const bool jpeg : {false, true}) {
      const TSyntheticScene scene = BallSizesScene(8 * cell, 6 * cell, std::vector<double>(48, d), 13);
      TBitmap photo;
      RenderScene(scene, photo);
      if (jpeg) JpegRoundTrip(photo, 85);
      double sum = 0, worst = 0, squares = 0, seconds = 0;
      for (const TSyntheticBall& ball : scene.Balls) {
        const double start = ProcessCpuNanoseconds();
        const TBallCircle fit = FitBallOutline(photo, {ball.X + 0.05 * d, ball.Y - 0.03 * d, ball.Radius * 1.1});
        seconds += (ProcessCpuNanoseconds() - start) / 1e9;
        const double error = 100 * (fit.Radius - ball.Radius) / ball.Radius;
        sum += error;
        squares += error * error;
        if (std::abs(error) > std::abs(worst)) worst = error;
      }
      const double n = static_cast<double>(scene.Balls.size()), mean = sum / n;
      std::printf("  %+12.3f %5.3f %+6.3f %6.2f ms", mean, std::sqrt(std::max(0.0, squares / n - mean * mean)), worst,
                  1e3 * seconds / n);
    }
    std::printf("\n");
  }
}

void Camera() {
  std::printf("rendered camera photos 2400 x 1600, tilt 25°, 6 balls of 10 mm; focal length known\n");
  std::printf("| lens | distance | ball px | balls halved / automatic | text total | corrected, halved | corrected, automatic | ± |\n");
  std::printf("|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const double focal : {24.0, 35.0, 50.0, 85.0})
    for (const double distance : {150.0, 330.0, 800.0}) {
      const TCameraPhoto photo = LensPhoto(focal, distance);
      const TPhotoMeasurement halved = MeasurePhoto(photo, 0, nullptr, false);
      const TPhotoMeasurement automatic = MeasurePhoto(photo, 0, nullptr, true);
      const double ballPixels = photo.FocalPixels() * photo.BallDiameter / distance;
      const auto corrected = [](const TPhotoMeasurement& m) {
        return m.Model.Valid() ? std::to_string(100 * m.CorrectedError()).substr(0, 6) + " %" : std::string("none");
      };
      std::printf("| %.0f mm | %.0f mm | %.0f | %d / %d | %+.2f %% | %s | %s | %.1f %% |\n", focal, distance, ballPixels,
                  halved.AcceptedBalls, automatic.AcceptedBalls, 100 * automatic.TextError(), corrected(halved).c_str(),
                  corrected(automatic).c_str(), 100 * automatic.Uncertainty);
      std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  QApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "band") == 0) {
    Band(argc > 2 ? std::atof(argv[2]) : 16, argc > 3 ? std::atof(argv[3]) : 90, argc > 4 ? std::atof(argv[4]) : 4);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "accuracy") == 0) {
    std::vector<double> diameters;
    for (int k = 2; k < argc; ++k) diameters.push_back(std::atof(argv[k]));
    Accuracy(diameters, true);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "outline") == 0) {
    std::vector<double> diameters;
    for (int k = 2; k < argc; ++k) diameters.push_back(std::atof(argv[k]));
    Outline(diameters);
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "camera") == 0) {
    Camera();
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "scales") == 0) {
    const int32_t width = argc > 3 ? std::atoi(argv[3]) : 8000, height = argc > 4 ? std::atoi(argv[4]) : 6000;
    Scales(CountArgument(argc, argv, 2, 3), width, height);
    return 0;
  }
  if (argc > 4 && std::strcmp(argv[1], "photo") == 0) {
    TSyntheticScene scene = BallSizesScene(std::atoi(argv[2]), std::atoi(argv[3]), {56, 150, 400, 56, 150, 400}, 3);
    TBitmap photo;
    RenderScene(scene, photo);
    return photo.Image().save(QString::fromLocal8Bit(argv[4]), "JPG", 85) ? 0 : 1;
  }
  if (argc > 1 && std::strcmp(argv[1], "cost") == 0) {
    Cost(CountArgument(argc, argv, 2, 2));
    return 0;
  }
  Accuracy({20, 24, 28, 32, 36, 40, 80, 100, 150, 200, 300, 400, 550, 700, 850, 1000}, false);
  Cost(CountArgument(argc, argv, 1, 2));
  return 0;
}
