#pragma once
// The weights of an area-averaging reduction along one axis, as OpenCV's
// INTER_AREA reduction computes them: a reduction that applies them with
// OpenCV's float operations in OpenCV's order gives its pixels to the bit.
#include <cstddef>
#include <cstdint>
#include <vector>

struct TAreaWeights {
  int32_t Taps = 0;     // source pixels per reduced pixel, at most
  int32_t Padded = 0;   // the reduced extent rounded up to whole vectors
  // Per reduced pixel (Padded of them) its first source pixel, and tap by tap
  // (Taps rows of Padded) the weights of that pixel and the ones after it.
  // Weights past a pixel's last source pixel, and past the reduced extent, are 0.
  std::vector<int32_t> First;
  std::vector<float> Weights;

  float Weight(int32_t tap, int32_t reduced) const { return Weights[static_cast<size_t>(tap) * Padded + reduced]; }
};

// The weights reducing sourceSize pixels to reducedSize (1 <= reducedSize <= sourceSize).
TAreaWeights AreaWeights(int32_t sourceSize, int32_t reducedSize);

// Whether OpenCV reduces a picture of these extents to those with the
// weights above: not where both factors are whole (it averages whole blocks
// in integers then), nor where a side grows.
bool WeightedAreaReduction(int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height);
