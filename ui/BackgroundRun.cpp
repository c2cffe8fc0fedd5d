#include "ui/BackgroundRun.h"

#include <new>
#include <system_error>
#include <utility>

#include "platform/Errors.h"

TBackgroundRun::TBackgroundRun() {
  connect(this, &TBackgroundRun::workEnded, this, &TBackgroundRun::Ended, Qt::QueuedConnection);
}

TBackgroundRun::~TBackgroundRun() {
  Cancel();
  if (FThread.joinable()) FThread.join();
}

void TBackgroundRun::Start(TWork work, TEnded ended) {
  FWork = std::move(work);
  FEnded = std::move(ended);
  try {
    FThread = std::thread([this] { Work(); });
  } catch (const std::system_error&) {
    Work();
  }
}

void TBackgroundRun::Cancel() {
  FCancelledHere = true;
  FCancelled.store(true, std::memory_order_relaxed);
}

// On the run's thread: the work, its error as text, then the queued end.
void TBackgroundRun::Work() {
  try {
    FWork(FObserver);
  } catch (const ERunCancelled&) {
  } catch (const std::bad_alloc&) {
    FError = EOutOfMemory().what();
  } catch (const std::exception& error) {
    FError = error.what();
  } catch (...) {
    FError = "Unbekannter Fehler";
  }
  emit workEnded();
}

void TBackgroundRun::Ended() {
  if (FThread.joinable()) FThread.join();
  TRunOutcome outcome;
  outcome.Cancelled = FCancelledHere;
  if (!outcome.Cancelled) outcome.Error = FError;
  if (FEnded) FEnded(outcome);
}
