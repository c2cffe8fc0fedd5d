#pragma once
// Touching or slightly overlapping objects counted apart: the mask's
// distance to its background rises towards each object's middle and falls
// where two meet, so its watershed divides them there. Only narrow necks
// divide: the lobes of one leaf meet across tissue about as thick as the
// lobes themselves and stay together.
#include <opencv2/core.hpp>

// A neck divides two parts when its half-width (the distance at the pass
// between them) is below this share of the smaller part's largest distance.
// Two equal discs overlap by a fifth of their diameter at 0.6.
inline constexpr double kNeckShare = 0.6;
// Parts whose largest distance is below this many pixels are specks of the
// outline, never objects of their own.
inline constexpr double kMinPartDepth = 4;

// The mask's regions as connectedComponentsWithStats gives them (labels 1 ..
// count - 1 with 0 the background, stats in its layout: left, top, width,
// height, area per label), 8-connected, with touching objects split along
// their narrow necks; each split part keeps every pixel of its own basin.
// Returns count.
int SplitTouching(const cv::Mat1b& mask, cv::Mat1i& labels, cv::Mat1i& stats);
