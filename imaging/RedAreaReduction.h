#pragma once
// The red channel of a 24-bit picture reduced by area averaging, with vector
// instructions chosen for the running processor. Gives the pixels OpenCV's
// INTER_AREA reduction of the red channel gives, bit for bit: the same float
// weights, products and sums in the same order. Each source row is summed
// across once, where OpenCV sums a row again for every reduced row it
// reaches into, and the red bytes are read from and written to the 24-bit
// rows directly.
#include <cstddef>
#include <cstdint>

// source: height rows of width 24-bit pixels (blue, green, red), sourceStride
// bytes apart; out: reducedHeight rows of reducedWidth pixels, outStride
// bytes apart, whose red bytes get the reduced red channel and blue and green
// 0. Only for extents WeightedAreaReduction accepts; others raise
// std::invalid_argument.
void ReduceRedArea(const uint8_t* source, size_t sourceStride, int32_t width, int32_t height, uint8_t* out,
                   size_t outStride, int32_t reducedWidth, int32_t reducedHeight);
