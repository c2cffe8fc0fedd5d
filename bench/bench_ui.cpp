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
#include <vector>

#include "imaging/PictureFile.h"
#include "tools/synthetic/SyntheticPicture.h"
#include "ui/Diagnostics.h"
#include "ui/ErrorBox.h"
#include "ui/Tools.h"
#include "ui/Utils.h"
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

void BenchResponsiveness(const std::string& path) {
  TfMain main;
  TfTools tools(main);
  main.show();
  QCoreApplication::processEvents();
  main.OpenPicture(path);

  // A zero timer fires at every round of message handling; the longest time
  // between two rounds is how long a repaint could have waited.
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  int rounds = 0;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    longest = std::max(longest, now - last);
    last = now;
    ++rounds;
  });
  std::string error;
  const TErrorHandler previous = SetErrorHandler([&](const std::string& m) { error = m; });
  ticker.start();
  clock.start();
  tools.sbRefBall->click();
  const qint64 total = clock.elapsed();
  longest = std::max(longest, total - last);
  ticker.stop();
  SetErrorHandler(previous);

  int balls = 0;
  if (main.FBalls)
    for (int i = 0; i < main.FBalls->Count(); ++i) balls += (*main.FBalls)[i].IsBall;
  std::printf("detection run on the halved 4000 x 3000 picture: %lld ms, %d balls accepted%s%s\n",
              static_cast<long long>(total), balls, error.empty() ? "" : ", error: ",
              error.c_str());
  std::printf("  longest time without message handling: %lld ms over %d rounds (target <= 50 ms)\n",
              static_cast<long long>(longest), rounds);
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
