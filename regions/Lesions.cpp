#include "regions/Lesions.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "regions/ReadingOrder.h"

namespace {

// The leaf's pixels off the picture are none of its own.
cv::Mat1b OnPicture(const cv::Mat& picture, const cv::Mat1b& leafMask, cv::Point origin) {
  cv::Mat1b inside(leafMask.size(), uint8_t{0});
  const cv::Rect box = cv::Rect(origin, leafMask.size()) & cv::Rect(0, 0, picture.cols, picture.rows);
  if (box.area() > 0) leafMask(box - origin).copyTo(inside(box - origin));
  return inside;
}

double Luminance(double blue, double green, double red) { return 0.114 * blue + 0.587 * green + 0.299 * red; }

// How far each leaf pixel is from the healthy colour, 0 .. 255; 0 where
// it is brighter than the healthy tissue (yellowing, a highlight).
cv::Mat1b LesionScore(const cv::Mat& leafPixels, const cv::Mat1b& leaf, const cv::Scalar& healthy) {
  cv::Mat1b score(leaf.size(), uint8_t{0});
  const double healthyLuminance = Luminance(healthy[0], healthy[1], healthy[2]);
  for (int y = 0; y < leaf.rows; ++y)
    for (int x = 0; x < leaf.cols; ++x) {
      if (!leaf(y, x)) continue;
      const cv::Vec3b p = leafPixels.at<cv::Vec3b>(y, x);
      if (Luminance(p[0], p[1], p[2]) > healthyLuminance) continue;
      double ratio[3], mean = 0;
      for (int c = 0; c < 3; ++c) mean += ratio[c] = (p[c] + 1.0) / (healthy[c] + 1.0);
      mean /= 3;
      double spread = 0;
      for (int c = 0; c < 3; ++c) spread = std::max(spread, std::abs(ratio[c] / mean - 1));
      const double darker = std::max(0.0, 1 - mean - kLesionDarkening);
      score(y, x) = cv::saturate_cast<uint8_t>(255 * std::min(1.0, spread + darker));
    }
  return score;
}

// The median of each channel over the leaf's pixels.
cv::Scalar MedianColour(const cv::Mat& leafPixels, const cv::Mat1b& leaf) {
  std::vector<uint8_t> values[3];
  for (int y = 0; y < leaf.rows; ++y)
    for (int x = 0; x < leaf.cols; ++x)
      if (leaf(y, x))
        for (int c = 0; c < 3; ++c) values[c].push_back(leafPixels.at<cv::Vec3b>(y, x)[c]);
  cv::Scalar median;
  for (int c = 0; c < 3; ++c) {
    if (values[c].empty()) return median;
    std::nth_element(values[c].begin(), values[c].begin() + values[c].size() / 2, values[c].end());
    median[c] = values[c][values[c].size() / 2];
  }
  return median;
}

}  // namespace

std::vector<TRegionOutline> FindLesions(const cv::Mat& picture, const cv::Mat1b& leafMask, cv::Point origin,
                                        int64_t minPixels) {
  std::vector<TRegionOutline> spots;
  const cv::Mat1b leaf = OnPicture(picture, leafMask, origin);
  const cv::Rect box = cv::Rect(origin, leafMask.size()) & cv::Rect(0, 0, picture.cols, picture.rows);
  if (box.area() == 0 || cv::countNonZero(leaf) == 0) return spots;
  // The leaf's pixels in the mask's frame (0 off the picture, where the mask is 0 too)
  cv::Mat leafPixels(leafMask.size(), CV_8UC3, cv::Scalar::all(0));
  picture(box).copyTo(leafPixels(box - origin));
  const cv::Mat1b score = LesionScore(leafPixels, leaf, MedianColour(leafPixels, leaf));
  // Otsu's split of the leaf's own scores
  std::vector<uint8_t> inLeaf;
  for (int y = 0; y < leaf.rows; ++y)
    for (int x = 0; x < leaf.cols; ++x)
      if (leaf(y, x)) inLeaf.push_back(score(y, x));
  cv::Mat1b dummy;
  const double otsu = cv::threshold(cv::Mat1b(inLeaf, false), dummy, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  cv::Mat1b lesion = score > std::max(otsu, 255 * kMinLesionScore);
  // Its spots, each an outline of its own
  cv::Mat1i labels, stats;
  cv::Mat centroids;
  const int count = cv::connectedComponentsWithStats(lesion, labels, stats, centroids, 8, CV_32S);
  for (int label = 1; label < count; ++label) {
    if (stats(label, cv::CC_STAT_AREA) < minPixels) continue;
    const cv::Rect spot(stats(label, cv::CC_STAT_LEFT) - 1, stats(label, cv::CC_STAT_TOP) - 1,
                        stats(label, cv::CC_STAT_WIDTH) + 2, stats(label, cv::CC_STAT_HEIGHT) + 2);
    cv::Mat1b mask(spot.size(), uint8_t{0});
    const cv::Rect inner = spot & cv::Rect(0, 0, labels.cols, labels.rows);
    mask(inner - spot.tl()).setTo(255, labels(inner) == label);
    spots.push_back(RegionOfMask(mask, origin + spot.tl(), true, 0));
  }
  SortInReadingOrder(spots);
  return spots;
}
