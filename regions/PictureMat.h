#pragma once
// A picture's pixels as an OpenCV matrix, without a copy: 24-bit rows are the
// blue-green-red layout OpenCV works in.
#include <opencv2/core.hpp>

#include "platform/Raster.h"

// Read-only view of a 24-bit picture (CV_8UC3); the picture must outlive it.
// Throws EKorvellaError for another pixel format.
cv::Mat PictureMat(const TBitmap& picture);
