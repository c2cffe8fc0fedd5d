#pragma once
// Work over the columns of a picture in two bands at once: the calling thread
// takes the first band, a helper thread the second, when the machine has a
// second core, the picture is large enough to repay starting a thread, and
// the calling thread has not been limited to one band (batch workers already
// run pictures side by side). The work must compute each column from inputs
// no column writes, so the result is the same however the columns are split.
//
// Only the calling thread talks to the observer. The helper's band reports to
// a recorder, and once both bands have ended its progress steps and cells
// reach the observer. An exception in either band is raised on the calling
// thread once both have ended. Where no thread can be started, the calling thread
// does all columns.
#include <cstdint>
#include <functional>

#include "platform/RunObserver.h"

using TBandWork = std::function<void(int32_t first, int32_t last, TRunObserver& observer)>;

class TColumnBands {
 public:
  // Columns [0, columns) of height cells each.
  static void Run(int32_t columns, int32_t height, const TBandWork& work, TRunObserver& observer);

  // The number of bands Run would use.
  static int32_t Bands(int32_t columns, int32_t height);

  // Limits the calling thread to one band while it lives.
  class TSingle {
   public:
    TSingle();
    ~TSingle();
    TSingle(const TSingle&) = delete;
    TSingle& operator=(const TSingle&) = delete;

   private:
    bool FOuter;
  };
};
