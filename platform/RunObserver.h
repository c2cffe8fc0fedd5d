#pragma once
// What a long run tells its display: progress, regular checkpoints, and each
// picture as it becomes ready. The default implementation listens to nothing,
// so tests and the command line run silent.
#include <cstddef>
#include <cstdint>
#include <string>

class TBitmap;

class TRunObserver {
 public:
  virtual ~TRunObserver() = default;

  // Called by the tight loops for every weight cells of work done: once per
  // pixel, or once per column with the column's height. Costs a subtraction
  // and a branch. Every MessageInterval cells it hands over to
  // ProcessMessages, the checkpoint where a window's worker learns that its
  // run was cancelled. weight must not be negative.
  void Tick(int32_t weight = 1) {
    FCountdown -= weight;
    if (FCountdown <= 0) {
      FCountdown = FMessageInterval;
      ProcessMessages();
    }
  }

  // Tick for a count of cells that may exceed the weight's range.
  void TickCells(size_t cells) {
    Tick(cells < static_cast<size_t>(INT32_MAX) ? static_cast<int32_t>(cells) : INT32_MAX);
  }

  virtual void ProcessMessages() {}
  virtual void SetProgressMax(int /*max*/) {}
  virtual void SetProgressPosition(int /*position*/) {}
  virtual void StepProgress() {}

  virtual void AccuReady(const TBitmap& /*accu*/) {}
  virtual void EdgeReady(const TBitmap& /*edge*/) {}
  virtual void ChartReady(int /*index*/, const TBitmap& /*chart*/) {}
  virtual void PictureMarked(const TBitmap& /*picture*/) {}
  virtual void ReportLine(const std::string& /*line*/) {}

 protected:
  // An interval below 1 acts as 1, which keeps the countdown from wrapping.
  explicit TRunObserver(int32_t messageInterval = INT32_MAX)
      : FCountdown(messageInterval > 0 ? messageInterval : 1),
        FMessageInterval(messageInterval > 0 ? messageInterval : 1) {}

 private:
  int32_t FCountdown;
  int32_t FMessageInterval;
};

// Listens to nothing.
class TSilentObserver : public TRunObserver {
 public:
  TSilentObserver() = default;
};
