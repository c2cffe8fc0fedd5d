#include "platform/ColumnBands.h"

#include <future>
#include <system_error>
#include <thread>

namespace {

// Below this many cells a band's work takes less than starting a thread.
constexpr int64_t kMinCells = int64_t{1} << 18;

// Counts the progress steps of the helper's band.
class TStepRecorder : public TRunObserver {
 public:
  void StepProgress() override { ++Steps; }
  int64_t Steps = 0;
};

bool& SingleBand() {
  static thread_local bool single = false;
  return single;
}

}  // namespace

TColumnBands::TSingle::TSingle() : FOuter(SingleBand()) { SingleBand() = true; }

TColumnBands::TSingle::~TSingle() { SingleBand() = FOuter; }

int32_t TColumnBands::Bands(int32_t columns, int32_t height) {
  if (SingleBand() || columns < 2 || height < 1) return 1;
  if (static_cast<int64_t>(columns) * height < kMinCells) return 1;
  return std::thread::hardware_concurrency() >= 2 ? 2 : 1;
}

void TColumnBands::Run(int32_t columns, int32_t height, const TBandWork& work, TRunObserver& observer) {
  if (Bands(columns, height) < 2) {
    work(0, columns, observer);
    return;
  }
  const int32_t split = columns / 2;
  TStepRecorder recorder;
  std::future<void> helper;
  try {
    helper = std::async(std::launch::async, [&work, &recorder, split, columns] { work(split, columns, recorder); });
  } catch (const std::system_error&) {
    work(0, columns, observer);
    return;
  }
  // The future's destructor waits for the helper, whatever happens here.
  work(0, split, observer);
  helper.get();
  for (int64_t k = 0; k < recorder.Steps; ++k) observer.StepProgress();
  observer.TickCells(static_cast<size_t>(columns - split) * static_cast<size_t>(height));
}
