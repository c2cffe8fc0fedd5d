#include "regions/PixelClass.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "regions/LeafClass.h"

namespace {

// 2G - R - B, saturated to 0..255.
cv::Mat1b ExcessGreen(const cv::Mat& picture) {
  cv::Mat channels[3];
  cv::split(picture, channels);
  cv::Mat1s sum;
  cv::add(channels[0], channels[2], sum, cv::noArray(), CV_16S);
  cv::Mat1s green;
  channels[1].convertTo(green, CV_16S, 2.0);
  cv::Mat1b excess;
  cv::Mat1s(green - sum).convertTo(excess, CV_8U);
  return excess;
}

// The median of the values where the mask is set (0 when it is set nowhere).
double MedianWhere(const cv::Mat1b& values, const cv::Mat1b& mask) {
  const int channels[] = {0};
  const int bins[] = {256};
  const float range[] = {0, 256};
  const float* ranges[] = {range};
  cv::Mat histogram;
  cv::calcHist(&values, 1, channels, mask, histogram, 1, bins, ranges);
  const double half = cv::sum(histogram)[0] / 2;
  double below = 0;
  for (int v = 0; v < 256; ++v) {
    below += histogram.at<float>(v);
    if (below >= half && half > 0) return v;
  }
  return 0;
}

// Otsu's split, moved to halfway between the medians of its two sides: a
// pixel on an object's edge then counts when it is more object than
// background, so edges neither add to nor take from an object's pixels.
// Means would not do: the edge pixels of small objects pull their side's
// mean toward the other, and the threshold with it.
double SplitThreshold(const cv::Mat1b& values) {
  cv::Mat1b above;
  const double otsu = cv::threshold(values, above, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  const int high = cv::countNonZero(above);
  if (high == 0 || static_cast<size_t>(high) == values.total()) return otsu;
  return (MedianWhere(values, above) + MedianWhere(values, ~above)) / 2;
}

// The values above their split, and at least minimum.
cv::Mat1b AboveSplit(const cv::Mat1b& values, double minimum) {
  cv::Mat1b mask;
  cv::threshold(values, mask, std::max(SplitThreshold(values), minimum), 255, cv::THRESH_BINARY);
  return mask;
}

cv::Mat1b GreenMask(const cv::Mat& picture) { return AboveSplit(ExcessGreen(picture), kMinExcessGreen); }

cv::Mat1b LeafMask(const cv::Mat& picture) {
  return AboveSplit(LeafScore(picture, GroundLight(picture)), 255 * kMinLeafScore);
}

cv::Mat1b GreyMask(const cv::Mat& picture, bool dark) {
  cv::Mat1b grey, mask;
  cv::cvtColor(picture, grey, cv::COLOR_BGR2GRAY);
  cv::threshold(grey, mask, SplitThreshold(grey), 255, dark ? cv::THRESH_BINARY_INV : cv::THRESH_BINARY);
  return mask;
}

}  // namespace

const char* RegionClassName(TRegionClass regionClass) {
  switch (regionClass) {
    case TRegionClass::Green: return "green";
    case TRegionClass::Dark: return "dark";
    case TRegionClass::Bright: return "bright";
    case TRegionClass::Leaf: return "leaf";
    case TRegionClass::Auto: break;
  }
  return "auto";
}

std::optional<TRegionClass> RegionClassFromName(const std::string& name) {
  for (const TRegionClass c :
       {TRegionClass::Green, TRegionClass::Dark, TRegionClass::Bright, TRegionClass::Auto, TRegionClass::Leaf})
    if (name == RegionClassName(c)) return c;
  return std::nullopt;
}

cv::Mat1b ClassMask(const cv::Mat& picture, TRegionClass& regionClass) {
  // Inputs
  CV_Assert(picture.type() == CV_8UC3);
  if (picture.empty()) {
    if (regionClass == TRegionClass::Auto) regionClass = TRegionClass::Green;
    return cv::Mat1b(picture.size(), 0);
  }
  if (regionClass == TRegionClass::Leaf) return LeafMask(picture);
  // Green first: it is what auto looks for first, too
  if (regionClass == TRegionClass::Green || regionClass == TRegionClass::Auto) {
    cv::Mat1b green = GreenMask(picture);
    if (regionClass == TRegionClass::Green ||
        cv::countNonZero(green) >= kAutoGreenShare * static_cast<double>(picture.total())) {
      regionClass = TRegionClass::Green;
      return green;
    }
  }
  if (regionClass != TRegionClass::Auto) return GreyMask(picture, regionClass == TRegionClass::Dark);
  // Auto without green: the smaller side of the grey split holds the objects
  cv::Mat1b dark = GreyMask(picture, true);
  if (2 * static_cast<size_t>(cv::countNonZero(dark)) <= picture.total()) {
    regionClass = TRegionClass::Dark;
    return dark;
  }
  regionClass = TRegionClass::Bright;
  cv::bitwise_not(dark, dark);
  return dark;
}
