#include "ui/QueuedObserver.h"

#include <utility>

#include "platform/Raster.h"

TQueuedObserver::TQueuedObserver(const std::atomic<bool>& cancelled)
    : TRunObserver(kTicksPerCheck), FCancelled(cancelled) {}

void TQueuedObserver::ProcessMessages() {
  if (FCancelled.load(std::memory_order_relaxed)) throw ERunCancelled();
}

void TQueuedObserver::PostProgress() {
  if (!FProgressPending.exchange(true, std::memory_order_acq_rel)) emit progressChanged();
  ProcessMessages();
}

void TQueuedObserver::SetProgressMax(int max) {
  FMax.store(max, std::memory_order_relaxed);
  PostProgress();
}

void TQueuedObserver::SetProgressPosition(int position) {
  FPosition.store(position, std::memory_order_relaxed);
  PostProgress();
}

void TQueuedObserver::StepProgress() {
  FPosition.fetch_add(1, std::memory_order_relaxed);
  PostProgress();
}

int TQueuedObserver::ProgressMax() {
  // Cleared before the values are read: a step after this posts again.
  FProgressPending.store(false, std::memory_order_release);
  return FMax.load(std::memory_order_relaxed);
}

// The pictures go out as shallow copies; the run's next drawing into them
// makes its own copy, so the window never sees a picture half drawn.
void TQueuedObserver::AccuReady(const TBitmap& accu) {
  emit accuReady(accu.Image());
  ProcessMessages();
}

void TQueuedObserver::EdgeReady(const TBitmap& edge) {
  emit edgeReady(edge.Image());
  ProcessMessages();
}

void TQueuedObserver::ChartReady(int, const TBitmap& chart) {
  bool post = false;
  {
    const std::lock_guard<std::mutex> lock(FChartLock);
    FChart = chart.Image();
    post = !FChartPending;
    FChartPending = true;
  }
  if (post) emit chartReady();
  ProcessMessages();
}

QImage TQueuedObserver::TakeChart() {
  const std::lock_guard<std::mutex> lock(FChartLock);
  FChartPending = false;
  return std::exchange(FChart, QImage());
}

void TQueuedObserver::PictureMarked(const TBitmap& picture) {
  emit pictureMarked(picture.Image());
  ProcessMessages();
}

void TQueuedObserver::ReportLine(const std::string& line) {
  emit reportLine(QString::fromStdString(line));
}
