#include "imaging/AreaWeights.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <stdexcept>

namespace {

// Reduced pixels come in groups of this many, a multiple of any vector's lanes.
constexpr int32_t VectorPixels = 64;

// The factor as OpenCV derives it from the extents: through their inverse ratio.
double Scale(int32_t sourceSize, int32_t reducedSize) {
  return 1. / (static_cast<double>(reducedSize) / sourceSize);
}

struct TTap {
  int32_t Source;
  float Weight;
};

// The source pixels one reduced pixel covers, in order: the one cut by its
// left border, those wholly inside, the one cut by its right border. Cuts of
// less than a thousandth of a pixel are left out, and a cell running past
// the last source pixel is averaged over the part inside.
void CellTaps(int32_t sourceSize, double scale, int32_t reduced, std::vector<TTap>& taps) {
  taps.clear();
  const double from = reduced * scale, to = from + scale;
  const double cellWidth = std::min(scale, sourceSize - from);
  int32_t first = static_cast<int32_t>(std::ceil(from)), last = static_cast<int32_t>(std::floor(to));
  last = std::min(last, sourceSize - 1);
  first = std::min(first, last);
  if (first - from > 1e-3) taps.push_back({first - 1, static_cast<float>((first - from) / cellWidth)});
  for (int32_t s = first; s < last; ++s) taps.push_back({s, static_cast<float>(1.0 / cellWidth)});
  if (to - last > 1e-3) taps.push_back({last, static_cast<float>(std::min(std::min(to - last, 1.), cellWidth) / cellWidth)});
}

}  // namespace

TAreaWeights AreaWeights(int32_t sourceSize, int32_t reducedSize) {
  if (reducedSize < 1 || reducedSize > sourceSize) throw std::invalid_argument("AreaWeights: extents");
  const double scale = Scale(sourceSize, reducedSize);
  // The cells first, to know how many taps the widest needs.
  std::vector<std::vector<TTap>> cells(static_cast<size_t>(reducedSize));
  TAreaWeights w;
  for (int32_t d = 0; d < reducedSize; ++d) {
    CellTaps(sourceSize, scale, d, cells[d]);
    if (!cells[d].empty()) w.Taps = std::max(w.Taps, cells[d].back().Source - cells[d].front().Source + 1);
  }
  w.Padded = (reducedSize + VectorPixels - 1) / VectorPixels * VectorPixels;
  w.First.assign(static_cast<size_t>(w.Padded), 0);
  w.Weights.assign(static_cast<size_t>(w.Taps) * w.Padded, 0.f);
  for (int32_t d = 0; d < reducedSize; ++d) {
    if (cells[d].empty()) continue;
    w.First[d] = cells[d].front().Source;
    for (const TTap& t : cells[d]) w.Weights[static_cast<size_t>(t.Source - w.First[d]) * w.Padded + d] = t.Weight;
  }
  return w;
}

bool WeightedAreaReduction(int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height) {
  if (width < 1 || height < 1 || width > sourceWidth || height > sourceHeight) return false;
  const auto whole = [](double s) { return std::abs(s - std::nearbyint(s)) < DBL_EPSILON; };
  return !(whole(Scale(sourceWidth, width)) && whole(Scale(sourceHeight, height)));
}
