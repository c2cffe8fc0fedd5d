#pragma once
// Lesions: dark or brown spots inside a leaf, each a region of its own
// within it. A spot stands out from the leaf's own healthy tissue (the
// median colour of its pixels) as tissue stands out from the ground - its
// channels change unlike each other, or it is much darker - and is no
// brighter than it: yellowing tissue and highlights are no lesions.
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "regions/RegionOutline.h"

// A pixel darker than the healthy tissue by more than this share, its
// channels falling alike, is a lesion too.
inline constexpr double kLesionDarkening = 0.25;
// Scores below this are never lesion: a healthy leaf has no spots to split
// off, and its veins and texture stay below it.
inline constexpr double kMinLesionScore = 0.25;

// The spots of the leaf whose pixels are set in leafMask (mask(0, 0) on
// picture pixel origin, its holes filled or not as the search wants them):
// pixels of the blue-green-red picture inside the mask that score above the
// split of the leaf's scores (and above kMinLesionScore), in 8-connected
// spots of at least minPixels, each with its holes filled, in reading order.
std::vector<TRegionOutline> FindLesions(const cv::Mat& picture, const cv::Mat1b& leafMask, cv::Point origin,
                                        int64_t minPixels);
