#pragma once
// One long command on a thread of its own, so that the window keeps handling
// its messages. The work reports to a TQueuedObserver, whose signals reach
// the window's thread queued; a cancelled run ends at its next checkpoint,
// and nothing it reports after the cancel reaches the window.
#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/RunObserver.h"

// Thrown out of a run at its next checkpoint once it has been cancelled.
class ERunCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "run cancelled"; }
};

// How a run ended, as the window's thread sees it.
struct TRunOutcome {
  bool Cancelled = false;  // the window cancelled it; nothing of it is applied
  std::string Error;       // the error that ended it, empty when it completed
  bool Completed() const { return !Cancelled && Error.empty(); }
};

// The run's side: every report becomes a queued signal. The progress and the
// charts come faster than a window repaints, so they are kept as the latest
// value, with one signal pending at a time.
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

class TBackgroundRun : public QObject {
  Q_OBJECT

 public:
  using TWork = std::function<void(TRunObserver& observer)>;
  using TEnded = std::function<void(const TRunOutcome& outcome)>;

  TBackgroundRun();
  // Cancels the run and waits for its thread.
  ~TBackgroundRun() override;
  TBackgroundRun(const TBackgroundRun&) = delete;
  TBackgroundRun& operator=(const TBackgroundRun&) = delete;

  // Connects a report to its handler on the window's thread; connect every
  // report before Start. The handler is skipped once the run is cancelled.
  template <typename Signal, typename Handler>
  void OnReport(Signal signal, Handler handler) {
    connect(&FObserver, signal, this,
            [this, handler](auto&&... values) {
              if (!FCancelledHere) handler(values...);
            },
            Qt::QueuedConnection);
  }
  TQueuedObserver& Observer() { return FObserver; }

  // Runs work on a thread of its own; ended is called on the window's thread
  // once the work has ended, completed, failed or cancelled. Where no thread
  // can be started, the work runs at once on the calling thread.
  void Start(TWork work, TEnded ended);
  void Cancel();
  bool Cancelled() const { return FCancelledHere; }

 signals:
  void workEnded();

 private:
  void Work();
  void Ended();

  std::atomic<bool> FCancelled{false};  // read by the run's checkpoints
  bool FCancelledHere = false;          // the window's own view of it
  TQueuedObserver FObserver{FCancelled};
  TWork FWork;
  TEnded FEnded;
  std::string FError;  // written by the run before workEnded
  std::thread FThread;
};
