// Speed of the desktop program: opening and halving a 4000 x 3000 picture,
// "Rechnen" on 500 x 400, and how long the window goes without handling
// messages during the commands that work in the background ("Referenz-
// kugelerkennung", "Test", "Rechnen") on the halved 4000 x 3000 picture.
// Optional argument: how many fresh windows (default 5).
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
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
#include "imaging/PictureReader.h"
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

struct TCommandGaps {
  qint64 Total = 0;    // from the click until the command has ended
  qint64 Longest = 0;  // longest time without a round of message handling
  int Rounds = 0;
  std::string Error;
};

// Clicks the button and lets the window handle its messages until the
// command has ended. A 1 ms timer fires at every round of message handling;
// the longest time between two rounds is how long a repaint, a scroll or a
// click could have waited.
TCommandGaps MeasureCommand(TfMain& main, QAbstractButton* button) {
  TCommandGaps gaps;
  QElapsedTimer clock;
  qint64 last = 0;
  QEventLoop loop;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    gaps.Longest = std::max(gaps.Longest, now - last);
    last = now;
    ++gaps.Rounds;
    if (!main.State.RunInProgress) loop.quit();
  });
  const TErrorHandler previous = SetErrorHandler([&](const std::string& m) { gaps.Error = m; });
  clock.start();
  ticker.start();
  button->click();
  gaps.Longest = std::max(gaps.Longest, clock.elapsed() - last);  // the click itself
  last = clock.elapsed();
  if (main.State.RunInProgress) loop.exec();
  gaps.Total = clock.elapsed();
  ticker.stop();
  SetErrorHandler(previous);
  return gaps;
}

// The picture's vertices for "Test": a triangle across the picture.
void MarkTriangle(TfMain& main) {
  const int w = main.Image1->Picture().Width(), h = main.Image1->Picture().Height();
  for (const TPoint& p : std::vector<TPoint>{{w / 10, h / 10}, {w * 9 / 10, h / 5}, {w / 2, h * 9 / 10}})
    main.Image1MouseDown(Qt::LeftButton, p.X, p.Y);
}

struct TCommandFigures {
  std::vector<double> Longest, Total;
  std::string Error;
};

// Each command in a fresh window on the halved picture, as the user's first
// after opening it; the detection before "Test" and "Rechnen", which need
// marking on.
void MeasureCommands(const std::string& path, TCommandFigures& detection, TCommandFigures& test,
                     TCommandFigures& rechnen) {
  TfMain main;
  TfTools tools(main);
  main.show();
  QCoreApplication::processEvents();
  main.OpenPicture(path);
  auto note = [](TCommandFigures& figures, const TCommandGaps& gaps) {
    figures.Longest.push_back(static_cast<double>(gaps.Longest));
    figures.Total.push_back(static_cast<double>(gaps.Total));
    if (!gaps.Error.empty()) figures.Error = gaps.Error;
  };
  note(detection, MeasureCommand(main, tools.sbRefBall));
  tools.sbAreaSelect->click();
  MarkTriangle(main);
  note(test, MeasureCommand(main, tools.sbTest));
  note(rechnen, MeasureCommand(main, tools.sbCalc));
}

// What the window's thread did before the commands moved to a worker: the
// whole "Test" or "Rechnen" without a round of message handling.
double OnTheWindowsThread(const std::string& path, bool rechnen) {
  TBitmap picture;
  int32_t width = 0, height = 0;
  LoadHalvedPictureFile(path, picture, width, height);
  const std::vector<TPoint> points{{100, 100}, {1800, 300}, {1000, 1400}};
  return Milliseconds([&] {
    if (rechnen)
      CountBlackPixels(picture);
    else
      ShowPolygon(points, picture);
  });
}

void Report(const char* command, const TCommandFigures& figures) {
  std::printf("  %-24s %6.0f ms median command, longest time without message handling %3.0f ms median, "
              "%3.0f ms worst%s%s\n",
              command, Median(figures.Total), Median(figures.Longest),
              *std::max_element(figures.Longest.begin(), figures.Longest.end()),
              figures.Error.empty() ? "" : "; error: ", figures.Error.c_str());
}

void BenchResponsiveness(const std::string& path, int runs) {
  TCommandFigures detection, test, rechnen;
  for (int i = 0; i < runs; ++i) MeasureCommands(path, detection, test, rechnen);
  std::printf("commands on the halved 4000 x 3000 picture, each in a fresh window, %d times "
              "(target: under 50 ms without message handling):\n",
              runs);
  Report("Referenzkugelerkennung", detection);
  Report("Test", test);
  Report("Rechnen", rechnen);
  std::vector<double> testHere, rechnenHere;
  for (int i = 0; i < runs; ++i) {
    testHere.push_back(OnTheWindowsThread(path, false));
    rechnenHere.push_back(OnTheWindowsThread(path, true));
  }
  std::printf("  on the window's own thread these two went without message handling for their "
              "whole time: Test %.0f ms, Rechnen %.0f ms (median)\n",
              Median(testHere), Median(rechnenHere));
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
  BenchResponsiveness(path, CountArgument(argc, argv, 1, 5));
  QDir(folder).removeRecursively();
  return 0;
}
