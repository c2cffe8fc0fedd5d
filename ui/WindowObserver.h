#pragma once
// Keeps the window alive during a detection run: steps the palette's progress
// bar, shows each picture as soon as the run has drawn it, appends the report
// line, and lets pending window messages be handled about every 30 ms, which
// is often enough for painting and moving and costs the run next to nothing.
#include <QElapsedTimer>
#include <cstdint>
#include <exception>

#include "platform/RunObserver.h"

class TfMain;
class QProgressBar;

// Thrown out of a run when the main window was asked to close during it.
class ERunCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "run cancelled"; }
};

class TWindowObserver : public TRunObserver {
 public:
  static constexpr int32_t kTicksPerCheck = 4096;  // cells of work between clock checks
  // Milliseconds between two rounds of message handling; tests set 0 to have
  // messages handled at every check.
  static inline int64_t MessagePeriodMs = 30;

  TWindowObserver(TfMain& main, QProgressBar* progress);

  void ProcessMessages() override;
  void SetProgressMax(int max) override;
  void SetProgressPosition(int position) override;
  void StepProgress() override;

  void AccuReady(const TBitmap& accu) override;
  void EdgeReady(const TBitmap& edge) override;
  void ChartReady(int index, const TBitmap& chart) override;
  void PictureMarked(const TBitmap& picture) override;
  void ReportLine(const std::string& line) override;

 private:
  void ShowProgress();

  TfMain& FMain;
  QProgressBar* FProgress;
  QElapsedTimer FSinceMessages;
  int FProgressMax = 100;
  int FProgressPosition = 0;
};
