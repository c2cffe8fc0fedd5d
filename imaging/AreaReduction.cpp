#include "imaging/AreaReduction.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <new>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "platform/Errors.h"

int ReducedExtent(int size, double factor) {
  if (size <= 0) return 0;
  return std::max(1, static_cast<int>(std::lround(size / factor)));
}

void ReducePicture(const TBitmap& source, double factor, TBitmap& reduced) {
  if (!(factor > 0) || !std::isfinite(factor)) throw std::invalid_argument("ReducePicture: factor not above 0");
  if (source.Empty()) {
    reduced.Assign(QImage());
    return;
  }
  // OpenCV reads and writes the Qt pixel rows in place; only a source that is
  // not 24 bits per pixel is converted first.
  const QImage& image = source.Image();
  const QImage bgr = image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
  QImage out(ReducedExtent(bgr.width(), factor), ReducedExtent(bgr.height(), factor), QImage::Format_BGR888);
  if (bgr.isNull() || out.isNull()) throw EOutOfMemory();
  try {
    const cv::Mat from(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar*>(bgr.constBits()),
                       static_cast<size_t>(bgr.bytesPerLine()));
    cv::Mat to(out.height(), out.width(), CV_8UC3, out.bits(), static_cast<size_t>(out.bytesPerLine()));
    cv::resize(from, to, to.size(), 0, 0, factor >= 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
  } catch (const cv::Exception&) {
    throw EOutOfMemory();
  }
  reduced.Assign(out);
}
