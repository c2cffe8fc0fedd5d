// Throughput of korvella-cli on many photos: 20 pictures of 4000 x 3000 run
// as one batch (--jobs 2) against 20 separate single-picture processes, one
// after another as a shell loop runs them, and two at a time.
//   bench_batch [FOLDER]   (default: a fresh temporary folder; pictures are
//                           drawn once and kept there)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "tools/synthetic/SyntheticPicture.h"

namespace {

constexpr int kPictures = 20;

QStringList MakePictures(const QString& folder) {
  QStringList files;
  for (int i = 0; i < kPictures; ++i) {
    const QString path = QString("%1/photo-%2.bmp").arg(folder).arg(i, 2, 10, QChar('0'));
    files << path;
    if (QFileInfo(path).size() > 0) continue;
    TBitmap bitmap;
    RenderScene(DemoScene(4000, 3000, 12 + i % 8, 100 + i), bitmap);
    bitmap.SaveToFile(path.toStdString());
  }
  return files;
}

QString Cli() { return QCoreApplication::applicationDirPath() + "/../korvella-cli"; }

double LastCpuSeconds = 0;  // of the last RunAll

// Seconds for the commands, `parallel` of them at a time; every one must succeed.
double RunAll(const QList<QStringList>& commands, int parallel) {
  const double cpuBefore = ChildCpuSeconds();
  QElapsedTimer timer;
  timer.start();
  QList<QProcess*> running;
  qsizetype next = 0;
  while (next < commands.size() || !running.isEmpty()) {
    while (running.size() < parallel && next < commands.size()) {
      auto* p = new QProcess;
      p->setStandardOutputFile(QProcess::nullDevice());
      p->start(Cli(), commands[next++]);
      running << p;
    }
    QProcess* first = running.takeFirst();
    first->waitForFinished(-1);
    if (first->exitCode() != 0) std::fprintf(stderr, "a run failed: %s\n", first->readAllStandardError().constData());
    delete first;
  }
  LastCpuSeconds = ChildCpuSeconds() - cpuBefore;
  return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  QTemporaryDir temporary;
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
  QDir().mkpath(folder);
  std::printf("drawing %d pictures of 4000 x 3000 in %s ...\n", kPictures, qPrintable(folder));
  const QStringList files = MakePictures(folder);

  QList<QStringList> single;
  for (const QString& f : files) single << QStringList{"detect", f, "--json"};
  struct Run {
    const char* name;
    double seconds, cpu;
  };
  std::vector<Run> runs;
  auto measure = [&](const char* name, const QList<QStringList>& commands, int parallel) {
    const double seconds = RunAll(commands, parallel);
    runs.push_back({name, seconds, LastCpuSeconds});
  };
  measure("20 separate processes, one after another", single, 1);
  measure("20 separate processes, two at a time", single, 2);
  measure("one batch, --jobs 1", {QStringList{"detect", "--json", "--jobs", "1"} + files}, 1);
  measure("one batch, --jobs 2", {QStringList{"detect", "--json", "--jobs", "2"} + files}, 1);

  // The machine may be shared: processor seconds show the work itself.
  for (const Run& r : runs)
    std::printf("%-42s %6.2f s  %5.2f pictures/s   %6.2f processor s  %5.2f pictures per processor s\n", r.name,
                r.seconds, kPictures / r.seconds, r.cpu, kPictures / r.cpu);
  std::printf("--jobs 2 against the loop of processes: %.2f x pictures/s (target >= 2.5 x), %.2f x pictures per "
              "processor s; against two at a time: %.2f x\n",
              runs[0].seconds / runs[3].seconds, runs[0].cpu / runs[3].cpu, runs[1].seconds / runs[3].seconds);
  return 0;
}
