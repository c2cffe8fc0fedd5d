#include "regions/PictureMat.h"

#include "platform/Errors.h"

cv::Mat PictureMat(const TBitmap& picture) {
  if (picture.Empty()) return cv::Mat(0, 0, CV_8UC3);
  if (picture.PixelFormat() != TPixelFormat::pf24bit)
    throw EKorvellaError("Regionen brauchen ein Bild mit 24 Bit je Pixel");
  // OpenCV takes a mutable pointer; the view is only ever read.
  return cv::Mat(picture.Height(), picture.Width(), CV_8UC3, const_cast<uint8_t*>(picture.ScanLine(0)),
                 static_cast<size_t>(picture.BytesPerLine()));
}
