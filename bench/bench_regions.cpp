// Throughput of korvella-cli regions on many photos: 100 leaf sheets of
// 4000 x 3000 (six leaves, four balls) as one --jobs 2 batch, plain and with
// touching leaves split and the perspective model, beside detect alone on the
// same pictures; photos per second and the process's peak memory.
//   bench_regions [COUNT [FOLDER]]   (default 100 and a fresh temporary folder;
//                                     ten pictures are drawn, the rest are
//                                     symbolic links to them, kept in FOLDER)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "tools/synthetic/LeafSheet.h"

namespace {

constexpr int kDrawn = 10;

QStringList MakePictures(const QString& folder, int count) {
  QStringList files;
  for (int i = 0; i < count; ++i) {
    const QString path = QString("%1/sheet-%2.bmp").arg(folder).arg(i, 3, 10, QChar('0'));
    files << path;
    if (QFileInfo(path).size() > 0) continue;
    if (i >= kDrawn) {
      QFile::link(files[i % kDrawn], path);  // a symbolic link is opened as the file it names
      continue;
    }
    TBitmap bitmap;
    RenderLeafSheet(LeafSheet(4000, 3000, 100 + static_cast<uint32_t>(i)), bitmap);
    bitmap.SaveToFile(path.toStdString());
  }
  return files;
}

QString Cli() { return QCoreApplication::applicationDirPath() + "/../korvella-cli"; }

struct TRun {
  double Seconds = 0;
  double CpuSeconds = 0;  // the machine may be shared: these show the work itself
  long PeakKilobytes = 0;
  int Lines = 0;
};

// The process's peak resident memory so far (VmHWM), kB; 0 once it is gone.
long PeakKilobytesOf(qint64 pid) {
  QFile status(QString("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').front().toLong();
  return 0;
}

// One process, its output read as it comes so that the pipe never fills,
// its peak memory looked at meanwhile.
TRun RunOnce(const QStringList& args) {
  const double cpuBefore = ChildCpuSeconds();
  QElapsedTimer timer;
  timer.start();
  QProcess process;
  process.start(Cli(), args);
  process.waitForStarted(-1);
  const qint64 pid = process.processId();
  TRun run;
  QByteArray out;
  while (process.state() != QProcess::NotRunning) {
    process.waitForReadyRead(200);
    out += process.readAllStandardOutput();
    run.PeakKilobytes = std::max(run.PeakKilobytes, PeakKilobytesOf(pid));
  }
  out += process.readAllStandardOutput();
  process.waitForFinished(-1);
  run.Seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  run.CpuSeconds = ChildCpuSeconds() - cpuBefore;
  run.Lines = static_cast<int>(out.count('\n'));
  if (process.exitCode() != 0) std::fprintf(stderr, "a run failed: %s\n", process.readAllStandardError().constData());
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  UseOffscreenUnlessDisplayed();
  QGuiApplication app(argc, argv);
  const int count = CountArgument(argc, argv, 1, 100);
  QTemporaryDir temporary;
  const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
  QDir().mkpath(folder);
  std::printf("drawing %d leaf sheets of 4000 x 3000 (%d drawn, the rest linked) in %s ...\n", count,
              std::min(count, kDrawn), qPrintable(folder));
  const QStringList files = MakePictures(folder, count);

  const TRun detect = RunOnce(QStringList{"detect", "--json", "--batch", "--jobs", "2"} + files);
  const TRun regions = RunOnce(QStringList{"regions", "--json", "--batch", "--jobs", "2", "--diameter", "20"} + files);
  const TRun split = RunOnce(QStringList{"regions", "--json", "--batch", "--jobs", "2", "--diameter", "20", "--split",
                                         "--model", "perspective", "--focal-35mm", "30"} +
                             files);
  for (const auto& [name, r] : {std::pair{"detect  --jobs 2", detect}, std::pair{"regions --jobs 2", regions},
                                std::pair{"regions --jobs 2 --split --model perspective", split}})
    std::printf("%s: %7.2f s  %5.2f photos/s  %7.2f processor s  %5.2f photos per processor s  %d lines  "
                "peak memory %.0f MB\n",
                name, r.Seconds, count / r.Seconds, r.CpuSeconds, count / r.CpuSeconds, r.Lines,
                r.PeakKilobytes / 1024.0);
  std::printf("regions beside detect alone: %.2f x the time, %.2f x the processor time\n",
              regions.Seconds / detect.Seconds, regions.CpuSeconds / detect.CpuSeconds);
  std::printf("--split --model perspective beside plain regions: %.2f x the time, %.2f x the processor time\n",
              split.Seconds / regions.Seconds, split.CpuSeconds / regions.CpuSeconds);
  return 0;
}
