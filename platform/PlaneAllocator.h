#pragma once
// Memory for whole-picture planes. A block of 1 MB or more gets a mapping of
// its own, aligned to 2 MB, in whole huge pages and advised to use
// transparent huge pages: a fresh plane is then faulted in with a few dozen
// page faults instead of one per 4 KB, which on some systems costs more than
// the pixel work itself. A last huge page only partly used would be faulted
// in 4 KB at a time, and a reduced picture's planes are rarely a whole
// number of huge pages, so the mapping ends on a huge page: at most half a
// block's memory more, against milliseconds per plane. Smaller blocks come
// from the ordinary heap. Failures raise std::bad_alloc.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "platform/PlaneCache.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

template <typename T>
class TPlaneAllocator {
 public:
  using value_type = T;

  TPlaneAllocator() noexcept = default;
  template <typename U>
  TPlaneAllocator(const TPlaneAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > (std::numeric_limits<size_t>::max() - 2 * kHuge) / sizeof(T)) throw std::bad_array_new_length();
    const size_t bytes = n * sizeof(T);
    if (!Mapped(bytes)) return static_cast<T*>(::operator new(bytes));
#if defined(__linux__)
    // Map one huge page more than needed and trim both ends: the block
    // starts and ends on a huge page.
    const size_t used = RoundUp(bytes), length = used + kHuge;
    if (TPlaneCache* cache = TPlaneCache::Current())
      if (void* block = cache->Take(used)) return static_cast<T*>(block);
    void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    const uintptr_t aligned = (start + kHuge - 1) & ~static_cast<uintptr_t>(kHuge - 1);
    const size_t head = aligned - start, tail = length - head - used;
    if (head) munmap(base, head);
    if (tail) munmap(reinterpret_cast<void*>(aligned + used), tail);
    madvise(reinterpret_cast<void*>(aligned), used, MADV_HUGEPAGE);
    return reinterpret_cast<T*>(aligned);
#endif
  }

  void deallocate(T* p, size_t n) noexcept {
    const size_t bytes = n * sizeof(T);
    if (!Mapped(bytes)) {
      ::operator delete(p);
      return;
    }
#if defined(__linux__)
    if (TPlaneCache* cache = TPlaneCache::Current(); cache && cache->Keep(p, RoundUp(bytes))) return;
    munmap(p, RoundUp(bytes));
#endif
  }

  // Elements a vector adds without a value are left as the memory has them
  // (fresh mappings are zero), so that a resize does not walk the whole
  // plane; callers that need a value pass it.
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <typename U>
  friend bool operator==(const TPlaneAllocator&, const TPlaneAllocator<U>&) noexcept {
    return true;
  }

 private:
  static constexpr size_t kHuge = size_t{2} << 20;
  static size_t RoundUp(size_t bytes) { return (bytes + kHuge - 1) & ~(kHuge - 1); }
  static bool Mapped(size_t bytes) {
#if defined(__linux__)
    return bytes >= kHuge / 2;
#else
    (void)bytes;
    return false;
#endif
  }
};
