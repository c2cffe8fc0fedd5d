// Compiled once per processor family by Highway (foreach_target), the best
// one chosen at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "edges/SimdEdgeScan.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <cstddef>
#include <cstring>

#include "edges/SimdEdgeScan.h"

HWY_BEFORE_NAMESPACE();
namespace korvella_edgescan {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most 64 lanes, so that one vector's mask fits a 64-bit word.
using D = hn::CappedTag<uint8_t, 64>;
using V = hn::Vec<D>;

// Vectors looked at together before branching: four loads per test keep the
// common case (nothing there) one compare and one branch per 4 * Lanes bytes.
constexpr size_t kBlock = 4;

// Bit i set where lane i of mask is true.
inline uint64_t MaskBits(D d, hn::Mask<D> mask) {
  uint8_t bytes[8] = {};
  hn::StoreMaskBits(d, mask, bytes);
  uint64_t bits = 0;
  for (size_t i = 0; i < sizeof bytes; ++i) bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
  return bits;
}

// ---------------------------------------------------------------------------
// Histogram

// Non-zero bytes are packed into a buffer by vector compression and counted
// from there into four sub-histograms, so that neither zeros nor a branch per
// byte cost anything and runs of one value do not chain every increment on
// the one before. Zeros are counted a vector at a time. Summed at the end.
constexpr size_t kPacked = 4096;

struct TCounts {
  int64_t Sub[4][256];
  int64_t Zeros;
  size_t Filled;
  uint8_t Packed[kPacked + 64];
};

void CountPacked(TCounts& counts) {
  const uint8_t* p = counts.Packed;
  const size_t n = counts.Filled;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    ++counts.Sub[0][p[i]];
    ++counts.Sub[1][p[i + 1]];
    ++counts.Sub[2][p[i + 2]];
    ++counts.Sub[3][p[i + 3]];
  }
  for (; i < n; ++i) ++counts.Sub[0][p[i]];
  counts.Filled = 0;
}

// Vector compression of bytes is fast on the AVX-512 targets; elsewhere
// Highway emulates it slower than picking the non-zero lanes one by one from
// the mask's bits.
constexpr bool kCompressBytes = HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX3;

// Packs the non-zero bytes p[0 .. Lanes - 1], held in v, and counts the zeros.
inline void CountVector(D d, V v, const uint8_t* p, TCounts& counts) {
  const auto nonZero = hn::Ne(v, hn::Zero(d));
  uint8_t* out = counts.Packed + counts.Filled;
  size_t packed = 0;
  if constexpr (kCompressBytes) {
    packed = hn::CompressStore(v, nonZero, d, out);
  } else {
    for (uint64_t bits = MaskBits(d, nonZero); bits != 0; bits &= bits - 1)
      out[packed++] = p[hwy::Num0BitsBelowLS1Bit_Nonzero64(bits)];
  }
  counts.Zeros += static_cast<int64_t>(hn::Lanes(d) - packed);
  counts.Filled += packed;
  if (counts.Filled >= kPacked) CountPacked(counts);
}

void CountRun(const uint8_t* p, size_t count, TCounts& counts) {
  const D d;
  const size_t lanes = hn::Lanes(d);
  const V zero = hn::Zero(d);
  size_t i = 0;
  for (; i + kBlock * lanes <= count; i += kBlock * lanes) {
    const V v0 = hn::LoadU(d, p + i), v1 = hn::LoadU(d, p + i + lanes);
    const V v2 = hn::LoadU(d, p + i + 2 * lanes), v3 = hn::LoadU(d, p + i + 3 * lanes);
    if (hn::AllTrue(d, hn::Eq(hn::Or(hn::Or(v0, v1), hn::Or(v2, v3)), zero))) {
      counts.Zeros += static_cast<int64_t>(kBlock * lanes);
      continue;
    }
    CountVector(d, v0, p + i, counts);
    CountVector(d, v1, p + i + lanes, counts);
    CountVector(d, v2, p + i + 2 * lanes, counts);
    CountVector(d, v3, p + i + 3 * lanes, counts);
  }
  for (; i + lanes <= count; i += lanes) CountVector(d, hn::LoadU(d, p + i), p + i, counts);
  for (; i < count; ++i) ++counts.Sub[0][p[i]];
}

void CountMagnitudes(const CTImage& image, int32_t margin, int64_t* counter) {
  TCounts counts;
  std::memset(counts.Sub, 0, sizeof counts.Sub);
  counts.Zeros = 0;
  counts.Filled = 0;
  for (int32_t x = margin; x < image.Width - margin; ++x)
    if (image.Height - margin > margin)
      CountRun(image.Data[x] + margin, static_cast<size_t>(image.Height - 2 * margin), counts);
  CountPacked(counts);
  counter[0] += counts.Zeros;
  for (int v = 0; v < 256; ++v) counter[v] += counts.Sub[0][v] + counts.Sub[1][v] + counts.Sub[2][v] + counts.Sub[3][v];
}

// ---------------------------------------------------------------------------
// Seeds; below = seed - 1, so that seeds are the bytes greater than below

// Appends y + i for every lane i set in bits, lowest first.
inline int32_t AppendRows(uint64_t bits, int32_t y, int32_t* rows, int32_t count) {
  for (; bits != 0; bits &= bits - 1)
    rows[count++] = y + static_cast<int32_t>(hwy::Num0BitsBelowLS1Bit_Nonzero64(bits));
  return count;
}

int32_t FindSeeds(const uint8_t* column, int32_t height, uint8_t below, int32_t* rows) {
  const D d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const V level = hn::Set(d, below);
  int32_t count = 0;
  int32_t y = 0;
  for (; y + static_cast<int32_t>(kBlock) * lanes <= height; y += static_cast<int32_t>(kBlock) * lanes) {
    const V v0 = hn::LoadU(d, column + y), v1 = hn::LoadU(d, column + y + lanes);
    const V v2 = hn::LoadU(d, column + y + 2 * lanes), v3 = hn::LoadU(d, column + y + 3 * lanes);
    if (hn::AllFalse(d, hn::Gt(hn::Max(hn::Max(v0, v1), hn::Max(v2, v3)), level))) continue;
    count = AppendRows(MaskBits(d, hn::Gt(v0, level)), y, rows, count);
    count = AppendRows(MaskBits(d, hn::Gt(v1, level)), y + lanes, rows, count);
    count = AppendRows(MaskBits(d, hn::Gt(v2, level)), y + 2 * lanes, rows, count);
    count = AppendRows(MaskBits(d, hn::Gt(v3, level)), y + 3 * lanes, rows, count);
  }
  for (; y + lanes <= height; y += lanes)
    count = AppendRows(MaskBits(d, hn::Gt(hn::LoadU(d, column + y), level)), y, rows, count);
  for (; y < height; ++y)
    if (column[y] > below) rows[count++] = y;
  return count;
}

void MarkSeeds(const uint8_t* column, int32_t height, uint8_t below, uint8_t* edges) {
  const D d;
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(d));
  const V level = hn::Set(d, below);
  int32_t y = 0;
  for (; y + lanes <= height; y += lanes)
    hn::StoreU(hn::VecFromMask(d, hn::Gt(hn::LoadU(d, column + y), level)), d, edges + y);
  for (; y < height; ++y) edges[y] = column[y] > below ? 255 : 0;
}

}  // namespace HWY_NAMESPACE
}  // namespace korvella_edgescan
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace korvella_edgescan {
HWY_EXPORT(CountMagnitudes);
HWY_EXPORT(FindSeeds);
HWY_EXPORT(MarkSeeds);
}  // namespace korvella_edgescan

void CountMagnitudes(const CTImage& image, int32_t margin, int64_t counter[256]) {
  HWY_DYNAMIC_DISPATCH(korvella_edgescan::CountMagnitudes)(image, margin, counter);
}

int32_t FindSeeds(const uint8_t* column, int32_t height, int32_t seed, int32_t* rows) {
  if (seed > 255 || height <= 0) return 0;
  if (seed <= 0) {  // every byte
    for (int32_t y = 0; y < height; ++y) rows[y] = y;
    return height;
  }
  return HWY_DYNAMIC_DISPATCH(korvella_edgescan::FindSeeds)(column, height, static_cast<uint8_t>(seed - 1), rows);
}

void MarkSeeds(const uint8_t* column, int32_t height, int32_t seed, uint8_t* edges) {
  if (height <= 0) return;
  if (seed <= 0 || seed > 255) {  // every byte or none
    std::memset(edges, seed <= 0 ? 255 : 0, static_cast<size_t>(height));
    return;
  }
  HWY_DYNAMIC_DISPATCH(korvella_edgescan::MarkSeeds)(column, height, static_cast<uint8_t>(seed - 1), edges);
}
#endif
