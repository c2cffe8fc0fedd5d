#pragma once
// Whole-picture planes kept for the next picture of a batch: while a cache is
// in use on a thread, plane blocks freed there are kept instead of unmapped,
// and the next plane of the same size takes one back, so a worker that runs
// picture after picture of one size faults its planes in once. Without a
// cache in use (the window) every plane is returned to the system as before.
#include <cstddef>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

class TPlaneCache {
 public:
  TPlaneCache() = default;
  ~TPlaneCache() {
#if defined(__linux__)
    for (const auto& [block, bytes] : FBlocks) munmap(block, bytes);
#endif
  }
  TPlaneCache(const TPlaneCache&) = delete;
  TPlaneCache& operator=(const TPlaneCache&) = delete;

  // Puts the cache in use on the calling thread for the object's lifetime.
  class TUse {
   public:
    explicit TUse(TPlaneCache& cache) : FOuter(Active()) { Active() = &cache; }
    ~TUse() { Active() = FOuter; }
    TUse(const TUse&) = delete;
    TUse& operator=(const TUse&) = delete;

   private:
    TPlaneCache* FOuter;
  };

  // The cache in use on the calling thread, or null.
  static TPlaneCache* Current() { return Active(); }

  // A kept block of exactly that many bytes, or null.
  void* Take(size_t bytes) {
    for (size_t i = 0; i < FBlocks.size(); ++i) {
      if (FBlocks[i].second != bytes) continue;
      void* block = FBlocks[i].first;
      FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(i));
      return block;
    }
    return nullptr;
  }

  // Keeps the block unless the cache is full; false: the caller frees it.
  bool Keep(void* block, size_t bytes) noexcept {
    if (FBlocks.size() >= kMaxBlocks) return false;
    try {
      FBlocks.emplace_back(block, bytes);
    } catch (...) {
      return false;
    }
    return true;
  }

 private:
  static constexpr size_t kMaxBlocks = 32;  // more planes than one run holds at once
  static TPlaneCache*& Active() {
    static thread_local TPlaneCache* active = nullptr;
    return active;
  }
  std::vector<std::pair<void*, size_t>> FBlocks;
};
