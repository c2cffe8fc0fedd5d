// Compiled once per processor family by Highway (foreach_target), the best
// one chosen at run time.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/RedAreaReduction.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "imaging/AreaWeights.h"
#include "imaging/RedAreaReduction.h"

HWY_BEFORE_NAMESPACE();
namespace korvella_area {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The red bytes of a 24-bit row.
void RedRow(const uint8_t* bgr, int32_t width, uint8_t* red) {
  const hn::ScalableTag<uint8_t> d8;
  const int32_t n8 = static_cast<int32_t>(hn::Lanes(d8));
  int32_t x = 0;
  for (; x + n8 <= width; x += n8) {
    hn::Vec<decltype(d8)> b, g, r;
    hn::LoadInterleaved3(d8, bgr + 3 * x, b, g, r);
    hn::StoreU(r, d8, red + x);
  }
  for (; x < width; ++x) red[x] = bgr[3 * x + 2];
}

// Bytes as floats.
void ToFloats(const uint8_t* red, int32_t width, float* values) {
  const hn::ScalableTag<float> df;
  const hn::Rebind<int32_t, decltype(df)> di;
  const hn::Rebind<uint8_t, decltype(df)> dq;
  const int32_t n = static_cast<int32_t>(hn::Lanes(df));
  int32_t x = 0;
  for (; x + n <= width; x += n) hn::StoreU(hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(dq, red + x))), df, values + x);
  for (; x < width; ++x) values[x] = red[x];
}

// One source row summed across: per reduced pixel the products of its taps
// added from the first on. values holds zeros past the row, for the taps a
// pixel does not use (their weights are 0). Each tap is gathered.
void GatherAcross(const float* values, const TAreaWeights& w, float* sums) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const int32_t n = static_cast<int32_t>(hn::Lanes(df));
  for (int32_t x = 0; x < w.Padded; x += n) {
    const auto first = hn::LoadU(di, w.First.data() + x);
    auto sum = hn::Mul(hn::GatherIndex(df, values, first), hn::LoadU(df, w.Weights.data() + x));
    for (int32_t k = 1; k < w.Taps; ++k) {
      const auto tap = hn::GatherIndex(df, values, hn::Add(first, hn::Set(di, k)));
      sum = hn::Add(sum, hn::Mul(tap, hn::LoadU(df, w.Weights.data() + static_cast<size_t>(k) * w.Padded + x)));
    }
    hn::StoreU(sum, df, sums + x);
  }
}

// The same sums from runs of reduced pixels whose taps all lie in one vector
// of source values: each tap is picked out of that vector by a lane
// permutation, far cheaper than a gather. Per run, its first reduced pixel
// and first source pixel, and tap by tap a vector of lane indices and one of
// weights (lanes past the run's pixels weigh 0).
struct TAcrossRuns {
  std::vector<int32_t> Reduced, Source, Lanes;
  std::vector<float> Weights;
};

// Runs for the vector's lanes; none where a pixel's taps alone exceed them.
bool PlanRuns(const TAreaWeights& w, int32_t reducedSize, TAcrossRuns& runs) {
  const hn::ScalableTag<float> df;
  const int32_t n = static_cast<int32_t>(hn::Lanes(df));
  if (w.Taps > n) return false;
  for (int32_t x = 0; x < reducedSize;) {
    const int32_t source = w.First[x];
    int32_t count = 0;
    while (x + count < reducedSize && count < n && w.First[x + count] + w.Taps <= source + n) ++count;
    runs.Reduced.push_back(x);
    runs.Source.push_back(source);
    for (int32_t k = 0; k < w.Taps; ++k)
      for (int32_t lane = 0; lane < n; ++lane) {
        runs.Lanes.push_back(lane < count ? w.First[x + lane] - source + k : 0);
        runs.Weights.push_back(lane < count ? w.Weight(k, x + lane) : 0.f);
      }
    x += count;
  }
  return true;
}

// Runs are stored in order, each whole vector overwriting the lanes past
// the one before; sums has a vector's room past the reduced extent, red
// holds zeros for a vector past the row.
void PermuteAcross(const uint8_t* red, const TAcrossRuns& runs, int32_t taps, float* sums) {
  const hn::ScalableTag<float> df;
  const hn::RebindToSigned<decltype(df)> di;
  const hn::Rebind<uint8_t, decltype(df)> dq;
  const size_t n = hn::Lanes(df);
  const int32_t* lanes = runs.Lanes.data();
  const float* weights = runs.Weights.data();
  for (size_t r = 0; r < runs.Reduced.size(); ++r) {
    const auto block = hn::ConvertTo(df, hn::PromoteTo(di, hn::LoadU(dq, red + runs.Source[r])));
    const auto tap = [&] {
      const auto picked = hn::TableLookupLanes(block, hn::IndicesFromVec(df, hn::LoadU(di, lanes)));
      const auto weighted = hn::Mul(picked, hn::LoadU(df, weights));
      lanes += n;
      weights += n;
      return weighted;
    };
    auto sum = tap();
    for (int32_t k = 1; k < taps; ++k) sum = hn::Add(sum, tap());
    hn::StoreU(sum, df, sums + runs.Reduced[r]);
  }
}

// The rows' sums weighted and added in order, rounded half to even and
// clamped to bytes.
void SumDown(const float* const* rows, const float* weights, int32_t count, int32_t padded, uint8_t* red) {
  const hn::ScalableTag<float> df;
  const hn::Rebind<uint8_t, decltype(df)> dq;
  const int32_t n = static_cast<int32_t>(hn::Lanes(df));
  for (int32_t x = 0; x < padded; x += n) {
    auto sum = hn::Mul(hn::Set(df, weights[0]), hn::LoadU(df, rows[0] + x));
    for (int32_t k = 1; k < count; ++k) sum = hn::Add(sum, hn::Mul(hn::Set(df, weights[k]), hn::LoadU(df, rows[k] + x)));
    hn::StoreU(hn::DemoteTo(dq, hn::NearestInt(sum)), dq, red + x);
  }
}

// Red bytes into a 24-bit row, blue and green 0.
void PutRed(const uint8_t* red, int32_t width, uint8_t* bgr) {
  const hn::ScalableTag<uint8_t> d8;
  const int32_t n8 = static_cast<int32_t>(hn::Lanes(d8));
  const auto zero = hn::Zero(d8);
  int32_t x = 0;
  for (; x + n8 <= width; x += n8) hn::StoreInterleaved3(zero, zero, hn::LoadU(d8, red + x), d8, bgr + 3 * x);
  for (; x < width; ++x) {
    bgr[3 * x] = bgr[3 * x + 1] = 0;
    bgr[3 * x + 2] = red[x];
  }
}

void ReduceRed(const uint8_t* source, size_t sourceStride, int32_t width, int32_t height, uint8_t* out,
               size_t outStride, int32_t reducedWidth, int32_t reducedHeight) {
  const TAreaWeights across = AreaWeights(width, reducedWidth), down = AreaWeights(height, reducedHeight);
  TAcrossRuns runs;
  const bool permuted = PlanRuns(across, reducedWidth, runs);
  const int32_t lanes = static_cast<int32_t>(hn::Lanes(hn::ScalableTag<float>()));
  // Zeros past the row: a vector's room for the runs, the taps' for the gathers.
  const size_t rowBytes = static_cast<size_t>(width + std::max(lanes, across.Taps));
  std::vector<uint8_t> red(rowBytes, 0), reduced(static_cast<size_t>(across.Padded));
  std::vector<float> values(permuted ? 0 : rowBytes, 0.f);
  // The sums across of the rows last used, each in the slot of its row
  // modulo the taps down: the rows one reduced row reads never share a slot.
  const size_t rowRoom = static_cast<size_t>(across.Padded + lanes);
  std::vector<float> sums(static_cast<size_t>(down.Taps) * rowRoom);
  std::vector<int32_t> held(static_cast<size_t>(down.Taps), -1);
  std::vector<const float*> rows(static_cast<size_t>(down.Taps));
  std::vector<float> weights(static_cast<size_t>(down.Taps));
  for (int32_t y = 0; y < reducedHeight; ++y) {
    int32_t count = 0;
    for (int32_t k = 0; k < down.Taps; ++k) {
      const float weight = down.Weight(k, y);
      if (weight == 0) continue;  // only past the last row of the cell
      const int32_t row = down.First[y] + k, slot = row % down.Taps;
      float* rowSums = sums.data() + static_cast<size_t>(slot) * rowRoom;
      if (held[slot] != row) {
        RedRow(source + static_cast<size_t>(row) * sourceStride, width, red.data());
        if (permuted) {
          PermuteAcross(red.data(), runs, across.Taps, rowSums);
        } else {
          ToFloats(red.data(), width, values.data());
          GatherAcross(values.data(), across, rowSums);
        }
        held[slot] = row;
      }
      rows[count] = rowSums;
      weights[count++] = weight;
    }
    SumDown(rows.data(), weights.data(), count, across.Padded, reduced.data());
    PutRed(reduced.data(), reducedWidth, out + static_cast<size_t>(y) * outStride);
  }
}

}  // namespace HWY_NAMESPACE
}  // namespace korvella_area
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace korvella_area {
HWY_EXPORT(ReduceRed);
}  // namespace korvella_area

void ReduceRedArea(const uint8_t* source, size_t sourceStride, int32_t width, int32_t height, uint8_t* out,
                   size_t outStride, int32_t reducedWidth, int32_t reducedHeight) {
  if (!WeightedAreaReduction(width, height, reducedWidth, reducedHeight))
    throw std::invalid_argument("ReduceRedArea: extents");
  HWY_DYNAMIC_DISPATCH(korvella_area::ReduceRed)(source, sourceStride, width, height, out, outStride, reducedWidth,
                                                  reducedHeight);
}
#endif
