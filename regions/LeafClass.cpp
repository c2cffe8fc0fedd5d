#include "regions/LeafClass.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

// The working size of the light estimate: the picture reduced to about
// this many pixels across.
constexpr int kLightWidth = 192;

// The ground's light on the reduced picture, a first guess: each channel's
// median over the whole picture, which the ground outweighs the leaves in.
// A gradient or a shadow leaves the ground within kShadowDepth of it, and
// its colour as it is, so that it is ground still.
cv::Mat MedianLight(const cv::Mat& small) {
  std::vector<uint8_t> values[3];
  for (int y = 0; y < small.rows; ++y)
    for (int x = 0; x < small.cols; ++x)
      for (int c = 0; c < 3; ++c) values[c].push_back(small.at<cv::Vec3b>(y, x)[c]);
  cv::Vec3f median;
  for (int c = 0; c < 3; ++c) {
    std::nth_element(values[c].begin(), values[c].begin() + values[c].size() / 2, values[c].end());
    median[c] = values[c][values[c].size() / 2];
  }
  return cv::Mat(small.size(), CV_32FC3, cv::Scalar(median[0], median[1], median[2]));
}

// The light again from the pixels the first guess calls ground (a pixel
// away from anything else), as it changes over the picture: each place
// from the ground near it, weighted by how much of it there is.
cv::Mat GroundOnlyLight(const cv::Mat& small, const cv::Mat& guess) {
  cv::Mat1b ground = LeafScore(small, guess) < 255 * kMinLeafScore;
  cv::erode(ground, ground, cv::Mat());
  cv::Mat1f weight;
  ground.convertTo(weight, CV_32F, 1.0 / 255);
  cv::Mat values;
  small.convertTo(values, CV_32FC3);
  values.setTo(0, ~ground);
  const double sigma = std::min(small.cols, small.rows) / 8.0;
  cv::GaussianBlur(values, values, cv::Size(0, 0), sigma);
  cv::GaussianBlur(weight, weight, cv::Size(0, 0), sigma);
  cv::Mat light = guess.clone();
  for (int y = 0; y < light.rows; ++y)
    for (int x = 0; x < light.cols; ++x)
      if (weight(y, x) > 0.05f) light.at<cv::Vec3f>(y, x) = values.at<cv::Vec3f>(y, x) / weight(y, x);
  return light;
}

}  // namespace

cv::Mat GroundLight(const cv::Mat& picture) {
  CV_Assert(picture.type() == CV_8UC3);
  const double reduce = std::max(1.0, picture.cols / static_cast<double>(kLightWidth));
  const cv::Size reduced(std::max(1, cvRound(picture.cols / reduce)), std::max(1, cvRound(picture.rows / reduce)));
  cv::Mat small;
  cv::resize(picture, small, reduced, 0, 0, cv::INTER_AREA);
  cv::Mat light;
  cv::resize(GroundOnlyLight(small, MedianLight(small)), light, picture.size(), 0, 0, cv::INTER_LINEAR);
  return light;
}

cv::Mat1b LeafScore(const cv::Mat& picture, const cv::Mat& groundLight) {
  cv::Mat1b score(picture.size());
  for (int y = 0; y < picture.rows; ++y) {
    const cv::Vec3b* row = picture.ptr<cv::Vec3b>(y);
    const cv::Vec3f* light = groundLight.ptr<cv::Vec3f>(y);
    uint8_t* out = score[y];
    for (int x = 0; x < picture.cols; ++x) {
      // Each channel's change against the ground's light there
      float ratio[3], mean = 0;
      for (int c = 0; c < 3; ++c) mean += ratio[c] = (row[x][c] + 1.0f) / (light[x][c] + 1.0f);
      mean /= 3;
      float spread = 0;
      for (int c = 0; c < 3; ++c) spread = std::max(spread, std::abs(ratio[c] / mean - 1));
      const float darker = std::max(0.0f, 1 - mean - static_cast<float>(kShadowDepth));
      out[x] = cv::saturate_cast<uint8_t>(255 * std::min(1.0f, spread + darker));
    }
  }
  return score;
}
