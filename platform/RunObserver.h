#pragma once
// What a long run tells its display: progress, a chance to handle pending
// window messages, and each picture as it becomes ready. The default
// implementation listens to nothing, so tests and the command line run silent.
#include <cstdint>
#include <string>

class TBitmap;

class TRunObserver {
 public:
  virtual ~TRunObserver() = default;

  // Called once per pixel by the tight loops; costs a decrement and a branch.
  // Every MessageInterval calls it hands over to ProcessMessages, where a
  // window throttles the real message processing by time.
  void Tick() {
    if (--FCountdown <= 0) {
      FCountdown = FMessageInterval;
      ProcessMessages();
    }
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
  explicit TRunObserver(int32_t messageInterval = INT32_MAX)
      : FCountdown(messageInterval), FMessageInterval(messageInterval) {}

 private:
  int32_t FCountdown;
  int32_t FMessageInterval;
};

// Listens to nothing.
class TSilentObserver : public TRunObserver {
 public:
  TSilentObserver() = default;
};
