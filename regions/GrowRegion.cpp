#include "regions/GrowRegion.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "regions/BallDiscs.h"
#include "regions/PictureMat.h"

namespace {

bool Inside(const cv::Mat& pixels, TPoint p) { return p.X >= 0 && p.Y >= 0 && p.X < pixels.cols && p.Y < pixels.rows; }

// The square around the seed, clipped to the picture.
cv::Rect SeedSquare(const cv::Mat& pixels, TPoint seed) {
  const cv::Rect square(seed.X - kSeedRadius, seed.Y - kSeedRadius, 2 * kSeedRadius + 1, 2 * kSeedRadius + 1);
  return square & cv::Rect(0, 0, pixels.cols, pixels.rows);
}

}  // namespace

int DefaultTolerance(const TBitmap& picture, TPoint seed) {
  const cv::Mat pixels = PictureMat(picture);
  if (!Inside(pixels, seed)) return kMinTolerance;
  cv::Scalar mean, deviation;
  cv::meanStdDev(pixels(SeedSquare(pixels, seed)), mean, deviation);
  const double spread = std::max({deviation[0], deviation[1], deviation[2]});
  return std::clamp(static_cast<int>(std::lround(6 * spread)), kMinTolerance, kMaxTolerance);
}

TRegionOutline GrowRegion(const TBitmap& picture, const TRefBalls& balls, TPoint seed, int tolerance, bool fillHoles,
                          int64_t minHolePixels) {
  // Inputs
  const cv::Mat pixels = PictureMat(picture);
  if (!Inside(pixels, seed) || InBallDisc(balls, cv::Point(seed.X, seed.Y))) return {};
  // Similar colours, balls cleared, the seed itself always in
  const cv::Scalar mean = cv::mean(pixels(SeedSquare(pixels, seed)));
  const cv::Scalar reach(tolerance, tolerance, tolerance);
  cv::Mat1b similar;
  cv::inRange(pixels, mean - reach, mean + reach, similar);
  ClearBallDiscs(similar, balls);
  similar(seed.Y, seed.X) = 255;
  // The seed's 8-connected part, in a mask one pixel larger all round
  cv::Mat1b grown(pixels.rows + 2, pixels.cols + 2, uint8_t{0});
  cv::Rect box;
  cv::floodFill(similar, grown, cv::Point(seed.X, seed.Y), cv::Scalar(), &box, cv::Scalar(), cv::Scalar(),
                8 | cv::FLOODFILL_MASK_ONLY | (255 << 8));
  // Its outline; the box within the larger mask keeps a border, which the
  // fill marked with 1 to keep itself in
  cv::Mat1b component = grown(cv::Rect(box.x, box.y, box.width + 2, box.height + 2)) == 255;
  return RegionOfMask(component, box.tl() - cv::Point(1, 1), fillHoles, minHolePixels);
}
