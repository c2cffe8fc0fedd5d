#pragma once
// A region's colour: the mean of its pixels, and how green it is.
#include <opencv2/core.hpp>

struct TRegionColour {
  double Red = 0, Green = 0, Blue = 0;  // mean channel values, 0 .. 255
  // Mean of (2G - R - B) / (R + G + B) over the pixels (a black pixel
  // counts 0): -1 .. 2, leaf green well above 0.
  double GreenIndex = 0;
};

// Over the pixels set in mask, mask(0, 0) lying on picture pixel origin;
// mask pixels off the blue-green-red picture are left out.
TRegionColour ColourOfMask(const cv::Mat& picture, const cv::Mat1b& mask, cv::Point origin);
