#pragma once
// The run's side of a command working in the background: every report
// becomes a queued signal for the window's thread, and every checkpoint
// ends a cancelled run.
#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>

#include "platform/RunObserver.h"

// Thrown out of a run at its next checkpoint once it has been cancelled.
class ERunCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "run cancelled"; }
};

// The progress and the charts come faster than a window repaints, so they
// are kept as the latest value, with one signal pending at a time.
class TQueuedObserver : public QObject, public TRunObserver {
  Q_OBJECT

 public:
  static constexpr int32_t kTicksPerCheck = 4096;  // cells of work between checkpoints

  explicit TQueuedObserver(const std::atomic<bool>& cancelled);

  // The checkpoint: a cancelled run ends here.
  void ProcessMessages() override;
  void SetProgressMax(int max) override;
  void SetProgressPosition(int position) override;
  void StepProgress() override;
  void AccuReady(const TBitmap& accu) override;
  void EdgeReady(const TBitmap& edge) override;
  void ChartReady(int index, const TBitmap& chart) override;
  void PictureMarked(const TBitmap& picture) override;
  void ReportLine(const std::string& line) override;

  // On the window's thread, for the pending signals.
  int ProgressMax();
  int ProgressPosition() const { return FPosition.load(std::memory_order_relaxed); }
  QImage TakeChart();

 signals:
  void progressChanged();
  void accuReady(const QImage& accu);
  void edgeReady(const QImage& edge);
  void chartReady();
  void pictureMarked(const QImage& picture);
  void reportLine(const QString& line);

 private:
  void PostProgress();

  const std::atomic<bool>& FCancelled;
  std::atomic<int> FMax{100};
  std::atomic<int> FPosition{0};
  std::atomic<bool> FProgressPending{false};
  std::mutex FChartLock;
  QImage FChart;
  bool FChartPending = false;
};
