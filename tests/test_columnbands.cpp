// Columns worked in two bands: every column once, the helper's progress
// handed on to the caller's observer, failures raised where the work was
// started, and one band where the caller asks for it.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/ColumnBands.h"

namespace {

class TCountingObserver : public TRunObserver {
 public:
  TCountingObserver() : TRunObserver(1) {}
  void ProcessMessages() override { Owner.insert(std::this_thread::get_id()); }
  void StepProgress() override {
    Owner.insert(std::this_thread::get_id());
    ++Steps;
  }
  std::set<std::thread::id> Owner;  // threads that reached this observer
  int64_t Steps = 0;
};

constexpr int32_t kHeight = 1000;

}  // namespace

TEST(ColumnBands, EveryColumnOnceAndAllProgressOnTheCallingThread) {
  for (const int32_t columns : {1, 2, 3, 262, 263, 1999}) {
    SCOPED_TRACE(columns);
    std::vector<std::atomic<int>> done(static_cast<size_t>(columns));
    std::mutex mutex;
    std::set<std::thread::id> workers;
    TCountingObserver observer;
    TColumnBands::Run(
        columns, kHeight,
        [&](int32_t first, int32_t last, TRunObserver& band) {
          {
            const std::lock_guard<std::mutex> lock(mutex);
            workers.insert(std::this_thread::get_id());
          }
          for (int32_t x = first; x < last; ++x) {
            ++done[static_cast<size_t>(x)];
            band.Tick(kHeight);
            band.StepProgress();
          }
        },
        observer);
    for (const std::atomic<int>& column : done) ASSERT_EQ(column.load(), 1);
    EXPECT_EQ(observer.Steps, columns);
    EXPECT_EQ(observer.Owner, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(workers.size(), static_cast<size_t>(TColumnBands::Bands(columns, kHeight)));
  }
  // Large work on a machine of two cores or more is split, so that the
  // proof tests of the banded stages see both bands.
  if (std::thread::hardware_concurrency() >= 2) EXPECT_EQ(TColumnBands::Bands(2000, 1500), 2);
  EXPECT_EQ(TColumnBands::Bands(200, 200), 1);
}

TEST(ColumnBands, AFailureInEitherBandArrivesAfterBothEnded) {
  for (const bool inHelper : {false, true}) {
    SCOPED_TRACE(inHelper);
    std::atomic<int> ended{0};
    TCountingObserver observer;
    EXPECT_THROW(TColumnBands::Run(
                     2000, kHeight,
                     [&](int32_t first, int32_t, TRunObserver&) {
                       const bool helper = first > 0;
                       if (helper != inHelper) {
                         std::this_thread::sleep_for(std::chrono::milliseconds(20));
                         ++ended;
                         return;
                       }
                       throw std::runtime_error("band failed");
                     },
                     observer),
                 std::runtime_error);
    if (TColumnBands::Bands(2000, kHeight) == 2) EXPECT_EQ(ended.load(), 1);
  }
}

TEST(ColumnBands, OneBandWhereTheCallerAsks) {
  {
    const TColumnBands::TSingle single;
    EXPECT_EQ(TColumnBands::Bands(2000, 1500), 1);
    {
      const TColumnBands::TSingle nested;
    }
    EXPECT_EQ(TColumnBands::Bands(2000, 1500), 1);
    std::thread other([] {
      if (std::thread::hardware_concurrency() >= 2) EXPECT_EQ(TColumnBands::Bands(2000, 1500), 2);
    });
    other.join();
  }
  if (std::thread::hardware_concurrency() >= 2) EXPECT_EQ(TColumnBands::Bands(2000, 1500), 2);
}
