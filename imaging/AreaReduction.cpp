#include "imaging/AreaReduction.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <new>
#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <vector>

#include "imaging/AreaWeights.h"
#include "imaging/RedAreaReduction.h"
#include "platform/Errors.h"
#include "platform/PlaneAllocator.h"

int ReducedExtent(int size, double factor) {
  if (size <= 0) return 0;
  return std::max(1, static_cast<int>(std::lround(size / factor)));
}

namespace {

// A byte plane for OpenCV to fill: the plane allocator's memory comes in
// huge pages, where a fresh block from the heap is faulted in 4 KB at a
// time, which costs more than the reduction itself.
using TBytePlane = std::vector<uint8_t, TPlaneAllocator<uint8_t>>;

cv::Mat PlaneMat(TBytePlane& plane, int rows, int cols) {
  plane.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  return cv::Mat(rows, cols, CV_8UC1, plane.data());
}

// A 24-bit picture whose pixels lie in plane memory, given back when the
// last image sharing them goes. Rows are padded to 4 bytes as Qt pads its own.
QImage PlaneImage(int width, int height) {
  const qsizetype bytesPerLine = (static_cast<qsizetype>(width) * 3 + 3) & ~qsizetype{3};
  auto* plane = new TBytePlane(static_cast<size_t>(bytesPerLine) * static_cast<size_t>(height));
  return QImage(plane->data(), width, height, bytesPerLine, QImage::Format_BGR888,
                [](void* pixels) { delete static_cast<TBytePlane*>(pixels); }, plane);
}

// OpenCV reads and writes the Qt pixel rows in place; only a source that is
// not 24 bits per pixel is converted first. redOnly: the red channel is
// taken out, reduced alone and put back beside zero blue and green; where
// OpenCV would weigh the pixels, our own reduction gives its pixels at a
// fraction of the cost.
void Reduce(const TBitmap& source, double factor, TBitmap& reduced, bool redOnly) {
  if (!(factor > 0) || !std::isfinite(factor)) throw std::invalid_argument("ReducePicture: factor not above 0");
  if (source.Empty()) {
    reduced.Assign(QImage());
    return;
  }
  const QImage& image = source.Image();
  const QImage bgr = image.format() == QImage::Format_BGR888 ? image : image.convertToFormat(QImage::Format_BGR888);
  if (bgr.isNull()) throw EOutOfMemory();
  QImage out;
  try {
    out = PlaneImage(ReducedExtent(bgr.width(), factor), ReducedExtent(bgr.height(), factor));
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  const int interpolation = factor >= 1 ? cv::INTER_AREA : cv::INTER_LINEAR;
  try {
    const cv::Mat from(bgr.height(), bgr.width(), CV_8UC3, const_cast<uchar*>(bgr.constBits()),
                       static_cast<size_t>(bgr.bytesPerLine()));
    cv::Mat to(out.height(), out.width(), CV_8UC3, out.bits(), static_cast<size_t>(out.bytesPerLine()));
    if (redOnly && interpolation == cv::INTER_AREA && WeightedAreaReduction(from.cols, from.rows, to.cols, to.rows)) {
      ReduceRedArea(from.data, from.step[0], from.cols, from.rows, to.data, to.step[0], to.cols, to.rows);
    } else if (redOnly) {
      TBytePlane redPlane, smallPlane;
      cv::Mat red = PlaneMat(redPlane, from.rows, from.cols), small = PlaneMat(smallPlane, to.rows, to.cols);
      cv::extractChannel(from, red, 2);
      cv::resize(red, small, to.size(), 0, 0, interpolation);
      to.setTo(cv::Scalar::all(0));
      cv::insertChannel(small, to, 2);
    } else {
      cv::resize(from, to, to.size(), 0, 0, interpolation);
    }
  } catch (const cv::Exception&) {
    throw EOutOfMemory();
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  }
  reduced.Assign(out);
}

}  // namespace

void ReducePicture(const TBitmap& source, double factor, TBitmap& reduced) { Reduce(source, factor, reduced, false); }

void ReduceRedChannel(const TBitmap& source, double factor, TBitmap& reduced) { Reduce(source, factor, reduced, true); }
