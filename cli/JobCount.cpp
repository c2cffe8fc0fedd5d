#include "cli/JobCount.h"

#include <algorithm>

#include "imaging/BmpReader.h"
#include "platform/UsableCpus.h"

size_t DefaultJobs() {
  const uint64_t perPicture = PictureWorkingBytes(4000, 3000);
  const uint64_t fitting = std::max<uint64_t>(1, PictureMemoryLimit() / perPicture);
  return static_cast<size_t>(std::min<uint64_t>(UsableCpus(), fitting));
}
