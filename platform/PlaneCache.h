#pragma once
// Whole-picture planes kept for the next run: while a cache is in use on a
// thread, plane blocks freed there are kept instead of unmapped, and the next
// plane of the same size takes one back, so a batch worker or a window that
// runs picture after picture of one size faults its planes in once. A use
// ends by returning the blocks it found kept and did not take, so the cache
// never holds more than one run's planes. Without a cache in use every plane
// is returned to the system as before.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

class TPlaneCache {
 public:
  TPlaneCache() = default;
  ~TPlaneCache() { Release(); }
  TPlaneCache(const TPlaneCache&) = delete;
  TPlaneCache& operator=(const TPlaneCache&) = delete;

  // Puts the cache in use on the calling thread for the object's lifetime.
  // With a picture size, blocks kept for a picture of another size are
  // returned first: a run on a new size would not take them, and they would
  // only add to its peak memory.
  class TUse {
   public:
    explicit TUse(TPlaneCache& cache) : FCache(cache), FOuter(Active()) {
      Active() = &cache;
      for (TBlock& block : cache.FBlocks) block.Old = true;
    }
    TUse(TPlaneCache& cache, int32_t width, int32_t height) : TUse(PreparedFor(cache, width, height)) {}
    ~TUse() {
      Active() = FOuter;
      FCache.ReleaseOld();
    }
    TUse(const TUse&) = delete;
    TUse& operator=(const TUse&) = delete;

   private:
    static TPlaneCache& PreparedFor(TPlaneCache& cache, int32_t width, int32_t height) {
      if (cache.FWidth != width || cache.FHeight != height) cache.Release();
      cache.FWidth = width;
      cache.FHeight = height;
      return cache;
    }
    TPlaneCache& FCache;
    TPlaneCache* FOuter;
  };

  // The cache in use on the calling thread, or null.
  static TPlaneCache* Current() { return Active(); }

  // A kept block of that many bytes (a whole number of huge pages), or null:
  // the smallest one large enough, its pages past bytes returned to the
  // system, so that the plane is faulted in already and the block is again
  // exactly the plane's. A smaller run after a larger one (the scale search's
  // reduced pictures after the halved one) reuses the larger run's pages.
  void* Take(size_t bytes) {
    size_t best = FBlocks.size();
    for (size_t i = 0; i < FBlocks.size(); ++i)
      if (FBlocks[i].Bytes >= bytes && (best == FBlocks.size() || FBlocks[i].Bytes < FBlocks[best].Bytes)) best = i;
    if (best == FBlocks.size()) return nullptr;
    const TBlock block = FBlocks[best];
    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(best));
    if (block.Bytes > bytes) Unmap(TBlock{static_cast<char*>(block.Block) + bytes, block.Bytes - bytes, false});
    return block.Block;
  }

  // Keeps the block unless the cache is full; false: the caller frees it.
  bool Keep(void* block, size_t bytes) noexcept {
    if (FBlocks.size() >= kMaxBlocks) return false;
    try {
      FBlocks.push_back(TBlock{block, bytes, false});
    } catch (...) {
      return false;
    }
    return true;
  }

  // Returns every kept block to the system.
  void Release() noexcept {
    for (const TBlock& block : FBlocks) Unmap(block);
    FBlocks.clear();
  }

  // Bytes of the blocks kept.
  size_t HeldBytes() const noexcept {
    size_t bytes = 0;
    for (const TBlock& block : FBlocks) bytes += block.Bytes;
    return bytes;
  }

 private:
  struct TBlock {
    void* Block;
    size_t Bytes;
    bool Old;  // kept before the current use began
  };
  static void Unmap(const TBlock& block) noexcept {
#if defined(__linux__)
    munmap(block.Block, block.Bytes);
#else
    (void)block;
#endif
  }
  void ReleaseOld() noexcept {
    const auto old = std::partition(FBlocks.begin(), FBlocks.end(), [](const TBlock& b) { return !b.Old; });
    std::for_each(old, FBlocks.end(), Unmap);
    FBlocks.erase(old, FBlocks.end());
  }
  static constexpr size_t kMaxBlocks = 32;  // more planes than one run holds at once
  static TPlaneCache*& Active() {
    static thread_local TPlaneCache* active = nullptr;
    return active;
  }
  std::vector<TBlock> FBlocks;
  int32_t FWidth = -1, FHeight = -1;  // the picture size of the last sized use
};
