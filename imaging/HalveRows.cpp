// Compiled once per processor family by Highway (foreach_target), the best
// one chosen at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/HalveRows.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "imaging/HalveRows.h"

#include <QImage>

#include "imaging/PictureMemory.h"

HWY_BEFORE_NAMESPACE();
namespace korvella_halving {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void HalveRows(const uint8_t* top, const uint8_t* bottom, int32_t halfWidth, uint8_t* out) {
  int32_t k = 0;
#if HWY_TARGET != HWY_SCALAR  // one-lane vectors have no byte pairs
  const hn::ScalableTag<uint8_t> d8;
  const hn::Repartition<uint16_t, decltype(d8)> d16;
  const hn::Rebind<int16_t, decltype(d16)> di16;
  const hn::Rebind<uint8_t, decltype(d16)> dHalf;
  const int32_t pairs = static_cast<int32_t>(hn::Lanes(d16));  // output pixels per step
  const auto low = hn::Set(d16, uint16_t{0xFF});
  // Lanes 2k and 2k + 1 of one channel are the low and high byte of 16-bit
  // lane k: their sum is the block's row sum.
  auto rowPairs = [&](decltype(hn::Zero(d8)) v) {
    const auto wide = hn::BitCast(d16, v);
    return hn::Add(hn::And(wide, low), hn::ShiftRight<8>(wide));
  };
  auto mean = [&](decltype(hn::Zero(d8)) t, decltype(hn::Zero(d8)) b) {
    const auto sum = hn::ShiftRight<2>(hn::Add(rowPairs(t), rowPairs(b)));
    return hn::DemoteTo(dHalf, hn::BitCast(di16, sum));
  };
  for (; k + pairs <= halfWidth; k += pairs) {
    auto tb = hn::Zero(d8), tg = tb, tr = tb, bb = tb, bg = tb, br = tb;
    hn::LoadInterleaved3(d8, top + 6 * k, tb, tg, tr);
    hn::LoadInterleaved3(d8, bottom + 6 * k, bb, bg, br);
    hn::StoreInterleaved3(mean(tb, bb), mean(tg, bg), mean(tr, br), dHalf, out + 3 * k);
  }
#endif
  for (; k < halfWidth; ++k) {
    const uint8_t* t = top + 6 * k;
    const uint8_t* b = bottom + 6 * k;
    for (int c = 0; c < 3; ++c) out[3 * k + c] = static_cast<uint8_t>((t[c] + t[c + 3] + b[c] + b[c + 3]) >> 2);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace korvella_halving
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace korvella_halving {
HWY_EXPORT(HalveRows);
}

void HalveRows(const uint8_t* top, const uint8_t* bottom, int32_t halfWidth, uint8_t* out) {
  HWY_DYNAMIC_DISPATCH(korvella_halving::HalveRows)(top, bottom, halfWidth, out);
}

QImage HalvePicture(const QImage& picture) {
  const int32_t halfW = picture.width() / 2, halfH = picture.height() / 2;
  // Block (x, y) reads only rows 2y and 2y + 1 of the source, so the halved
  // picture is built beside it instead of from a copy of every pixel.
  QImage half = NewPicture(halfW, halfH);
  if (half.isNull()) return half;
  for (int32_t y = 0; y < halfH; ++y)
    HalveRows(picture.constScanLine(2 * y), picture.constScanLine(2 * y + 1), halfW, half.scanLine(y));
  return half;
}
#endif
