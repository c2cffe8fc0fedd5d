#pragma once
// Measures of a radius-vote histogram and its line chart.
#include <cstdint>
#include <span>
#include <string>

#include "platform/Raster.h"

// Width of the non-zero span, one bin before it to one bin after it; High
// (the last index) for an all-zero histogram.
int32_t HistWidth(std::span<const int32_t> hist);

// Largest count in bins from..to (both inclusive, clamped to the histogram);
// -2147483647 for an empty range.
int32_t HistMax(int32_t from, int32_t to, std::span<const int32_t> hist);

// Five-pixel plus centred on (x, y).
void PlotCross(int32_t x, int32_t y, TColor color, TBitmap& bitmap);

// Resizes the bitmap to width x height and draws the histogram into it as a
// line chart with title, range texts, grid rules and bin labels.
void DrawHistogram(const std::string& title, std::span<const int32_t> hist, int32_t width,
                   int32_t height, TBitmap& bitmap);
