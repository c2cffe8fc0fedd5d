// Speed of the desktop program: opening and halving a 4000 x 3000 picture,
// "Rechnen" on 500 x 400, and how long the window goes without handling
// messages during a detection run on the halved 4000 x 3000 picture.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "detection/DetectRefBalls.h"
#include "imaging/PictureFile.h"
#include "tools/synthetic/SyntheticPicture.h"
#include "ui/Diagnostics.h"
#include "ui/ErrorBox.h"
#include "ui/Tools.h"
#include "settings/Utils.h"
#include "ui/fMain.h"

namespace {

double Milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Balls of radius 30 spread over the picture: about 15 pixels once halved,
// the size the detection accepts.
TSyntheticScene LargeScene() {
  TSyntheticScene scene = DemoScene(4000, 3000, 24, 11);
  for (TSyntheticBall& ball : scene.Balls) ball.Radius = 30;
  return scene;
}

void BenchOpen(const std::string& path) {
  std::vector<double> loadHalve, window;
  for (int i = 0; i < 5; ++i) {
    TBitmap picture;
    loadHalve.push_back(Milliseconds([&] {
      LoadBitmapFile(path, picture);
      HalveBitmap(picture);
    }));
  }
  TfMain main;
  for (int i = 0; i < 5; ++i) window.push_back(Milliseconds([&] { main.OpenPicture(path); }));
  std::printf("open + halve 4000 x 3000 24-bit BMP: %.1f ms (median of 5; target <= 150 ms)\n",
              Median(loadHalve));
  std::printf("  the window's open (load, halve, show): %.1f ms\n", Median(window));
}

void BenchRechnen() {
  std::vector<double> times;
  for (int i = 0; i < 5; ++i) {
    TBitmap picture;
    TSyntheticScene scene = DemoScene(500, 400, 4, 5);
    RenderScene(scene, picture);
    times.push_back(Milliseconds([&] { CountBlackPixels(picture); }));
  }
  std::printf("\"Rechnen\" on 500 x 400: %.1f ms (median of 5; target <= 2000 ms)\n", Median(times));
}

// When each stage of the run ended, in milliseconds on the benchmark's clock.
class TStageTimes : public TStageListener {
 public:
  explicit TStageTimes(const QElapsedTimer& clock) : FClock(clock) {}
  void StageDone(const char* stage) override { Ends.emplace_back(stage, FClock.elapsed()); }
  std::vector<std::pair<std::string, qint64>> Ends;

 private:
  const QElapsedTimer& FClock;
};

struct TRunGaps {
  qint64 Total = 0;    // the whole click, run and result display
  qint64 Longest = 0;  // longest time without a round of message handling
  int Rounds = 0;
  int Balls = 0;
  std::string Error;
  std::string Stages;  // the stages that ended inside the longest gap
};

// One detection run in a fresh window, as the user's first run after opening
// the picture.
TRunGaps MeasureRun(const std::string& path) {
  TfMain main;
  TfTools tools(main);
  main.show();
  QCoreApplication::processEvents();
  main.OpenPicture(path);

  // A zero timer fires at every round of message handling; the longest time
  // between two rounds is how long a repaint could have waited.
  TRunGaps gaps;
  QElapsedTimer clock;
  qint64 last = 0, longestEnd = 0;
  auto round = [&](qint64 now) {
    if (now - last > gaps.Longest) {
      gaps.Longest = now - last;
      longestEnd = now;
    }
    last = now;
  };
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    round(clock.elapsed());
    ++gaps.Rounds;
  });
  TStageTimes stages(clock);
  main.DetectionRun = [&stages](TDetectionTargets& targets, tLabelObjcts& objects,
                                TRunObserver& observer) {
    DetectRefBalls(targets, objects, observer, nullptr, &stages);
  };
  const TErrorHandler previous = SetErrorHandler([&](const std::string& m) { gaps.Error = m; });
  ticker.start();
  clock.start();
  tools.sbRefBall->click();
  gaps.Total = clock.elapsed();
  round(gaps.Total);
  ticker.stop();
  SetErrorHandler(previous);

  if (main.Session().Balls())
    for (int i = 0; i < main.Session().Balls()->Count(); ++i) gaps.Balls += (*main.Session().Balls())[i].IsBall;
  for (const auto& [stage, at] : stages.Ends)
    if (at >= longestEnd - gaps.Longest && at <= longestEnd)
      gaps.Stages += (gaps.Stages.empty() ? "" : ", ") + stage;
  return gaps;
}

void BenchResponsiveness(const std::string& path) {
  constexpr int kRuns = 5;
  std::vector<double> longest;
  std::printf("detection runs on the halved 4000 x 3000 picture, each in a fresh window:\n");
  for (int i = 0; i < kRuns; ++i) {
    const TRunGaps gaps = MeasureRun(path);
    longest.push_back(static_cast<double>(gaps.Longest));
    std::printf("  %lld ms, %d balls accepted%s%s; longest time without message handling "
                "%lld ms over %d rounds, stages ending in it: %s\n",
                static_cast<long long>(gaps.Total), gaps.Balls, gaps.Error.empty() ? "" : ", error: ",
                gaps.Error.c_str(), static_cast<long long>(gaps.Longest), gaps.Rounds,
                gaps.Stages.empty() ? "none" : gaps.Stages.c_str());
  }
  std::printf("  longest time without message handling: %.0f ms median, %.0f ms worst of %d "
              "(target <= 50 ms)\n",
              Median(longest), *std::max_element(longest.begin(), longest.end()), kRuns);
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  QApplication application(argc, argv);
  const QString folder = QDir::tempPath() + "/korvella-bench-ui-" +
                         QString::number(QCoreApplication::applicationPid());
  QDir().mkpath(folder);
  SetProgramFilePath((folder + "/korvella").toStdString());

  const std::string path = (folder + "/large.bmp").toStdString();
  {
    TBitmap picture;
    RenderScene(LargeScene(), picture);
    picture.SaveToFile(path);
  }
  BenchOpen(path);
  BenchRechnen();
  BenchResponsiveness(path);
  QDir(folder).removeRecursively();
  return 0;
}
