#pragma once
// One long command on a thread of its own, so that the window keeps handling
// its messages. The work reports to a TQueuedObserver, whose signals reach
// the window's thread queued; a cancelled run ends at its next checkpoint,
// and nothing it reports after the cancel reaches the window.
#include <QObject>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "ui/QueuedObserver.h"

// How a run ended, as the window's thread sees it.
struct TRunOutcome {
  bool Cancelled = false;  // the window cancelled it; nothing of it is applied
  std::string Error;       // the error that ended it, empty when it completed
  bool Completed() const { return !Cancelled && Error.empty(); }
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
