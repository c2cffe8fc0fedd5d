// Planes kept between runs: a use takes back blocks of the size it asks for,
// or the smallest larger one cut to size, returns the kept blocks it did not
// take, and a use for another picture size starts from nothing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/PlaneAllocator.h"
#include "platform/PlaneCache.h"

namespace {

using TPlane = std::vector<int32_t, TPlaneAllocator<int32_t>>;
constexpr size_t kCells = size_t{3} << 20;  // 12 MB, a mapped block
constexpr size_t kBytes = kCells * sizeof(int32_t);

const int32_t* RunWithPlane(TPlaneCache& cache, int32_t width, int32_t height, size_t cells = kCells) {
  const TPlaneCache::TUse use(cache, width, height);
  TPlane plane(cells, 7);
  return plane.data();
}

}  // namespace

TEST(PlaneCache, RunsOfOneSizeReuseTheirPlanesAndHoldOneRunsWorth) {
  TPlaneCache cache;
  const int32_t* first = RunWithPlane(cache, 2000, 1500);
  EXPECT_EQ(cache.HeldBytes(), kBytes);
  EXPECT_EQ(RunWithPlane(cache, 2000, 1500), first);
  EXPECT_EQ(cache.HeldBytes(), kBytes);

  // A run that asks for another block size keeps its own and returns the old.
  RunWithPlane(cache, 2000, 1500, 2 * kCells);
  EXPECT_EQ(cache.HeldBytes(), 2 * kBytes);

  // Another picture size: the old planes go before the run allocates.
  {
    const TPlaneCache::TUse use(cache, 1000, 700);
    EXPECT_EQ(cache.HeldBytes(), 0u);
  }
  cache.Release();
  EXPECT_EQ(cache.HeldBytes(), 0u);
}

TEST(PlaneCache, NothingIsKeptWithoutAUseOrForSmallBlocks) {
  TPlaneCache cache;
  { TPlane outside(kCells); }
  EXPECT_EQ(cache.HeldBytes(), 0u);
  {
    const TPlaneCache::TUse use(cache);
    TPlane small(1000);
  }
  EXPECT_EQ(cache.HeldBytes(), 0u);
  // Uses nest: the inner cache is the one in use, and the outer one again after it.
  TPlaneCache inner;
  {
    const TPlaneCache::TUse outerUse(cache);
    {
      const TPlaneCache::TUse innerUse(inner);
      TPlane plane(kCells);
    }
    TPlane plane(kCells);
  }
  EXPECT_EQ(inner.HeldBytes(), kBytes);
  EXPECT_EQ(cache.HeldBytes(), kBytes);
}

TEST(PlaneCache, PlanesOfAnySizeHoldTheirValuesAndComeBackForTheSameSize) {
  // Around a huge page and its multiples, and the odd sizes of reduced pictures.
  const size_t huge = size_t{2} << 20;
  const size_t sizes[] = {huge / 2 - 1, huge / 2, huge - 1, huge, huge + 1, 3 * huge - 4096 + 5, 1414 * 1061 * 2};
  for (const size_t bytes : sizes) {
    SCOPED_TRACE(bytes);
    TPlaneCache cache;
    const uint8_t* first = nullptr;
    for (int run = 0; run < 2; ++run) {
      const TPlaneCache::TUse use(cache, 1414, 1061);
      std::vector<uint8_t, TPlaneAllocator<uint8_t>> plane(bytes);
      for (size_t i = 0; i < bytes; ++i) plane[i] = static_cast<uint8_t>(i * 7 + run);
      for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(plane[i], static_cast<uint8_t>(i * 7 + run)) << i;
      if (run == 0) first = plane.data();
      else if (bytes >= huge / 2) EXPECT_EQ(plane.data(), first);
    }
  }
}

TEST(PlaneCache, ASmallerPlaneTakesTheSmallestLargerBlockCutToItsSize) {
  TPlaneCache cache;
  const TPlaneCache::TUse use(cache);
  const int32_t* large = nullptr;
  {
    TPlane huge(4 * kCells), larger(2 * kCells, 1);
    large = larger.data();
  }
  EXPECT_EQ(cache.HeldBytes(), 6 * kBytes);
  {
    TPlane plane(kCells, 5);  // the 2 x block, cut: its first pages hold the plane
    EXPECT_EQ(plane.data(), large);
    EXPECT_EQ(plane[kCells - 1], 5);
    EXPECT_EQ(cache.HeldBytes(), 4 * kBytes);
  }
  // Given back, it is kept at its new size.
  EXPECT_EQ(cache.HeldBytes(), 5 * kBytes);
}
