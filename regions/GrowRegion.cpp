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

// The seed's 8-connected part of the pixels whose every channel lies within
// tolerance of the colour, balls cleared, the seed itself always in: 255
// there in a mask one pixel larger all round (the fill marks that border
// with 1 to keep itself in); box: the part's box in picture pixels.
cv::Mat1b SimilarPart(const cv::Mat& pixels, const TRefBalls& balls, TPoint seed, const cv::Scalar& colour,
                      int tolerance, cv::Rect& box) {
  const cv::Scalar reach(tolerance, tolerance, tolerance);
  cv::Mat1b similar;
  cv::inRange(pixels, colour - reach, colour + reach, similar);
  ClearBallDiscs(similar, balls);
  similar(seed.Y, seed.X) = 255;
  cv::Mat1b grown(pixels.rows + 2, pixels.cols + 2, uint8_t{0});
  cv::floodFill(similar, grown, cv::Point(seed.X, seed.Y), cv::Scalar(), &box, cv::Scalar(), cv::Scalar(),
                8 | cv::FLOODFILL_MASK_ONLY | (255 << 8));
  return grown;
}

// The mean colour of the ring 3-6 pixels around the part, balls left out;
// false when the ring is empty.
bool ColourAround(const cv::Mat& pixels, const TRefBalls& balls, const cv::Mat1b& grown, const cv::Rect& box,
                  cv::Scalar& colour) {
  constexpr int kOuter = 6, kInner = 2;  // dilation radii
  const cv::Rect reach = cv::Rect(box.x - kOuter, box.y - kOuter, box.width + 2 * kOuter, box.height + 2 * kOuter) &
                         cv::Rect(0, 0, pixels.cols, pixels.rows);
  const cv::Mat1b part = grown(reach + cv::Point(1, 1)) == 255;
  cv::Mat1b near, ring;
  cv::dilate(part, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * kInner + 1, 2 * kInner + 1)));
  cv::dilate(part, ring, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * kOuter + 1, 2 * kOuter + 1)));
  ring.setTo(0, near);
  cv::Mat1b whole(pixels.rows, pixels.cols, uint8_t{0});
  ring.copyTo(whole(reach));
  ClearBallDiscs(whole, balls);
  if (cv::countNonZero(whole(reach)) == 0) return false;
  colour = cv::mean(pixels(reach), whole(reach));
  return true;
}

}  // namespace

int DefaultTolerance(const TBitmap& picture, const TRefBalls& balls, TPoint seed) {
  // Inputs
  const cv::Mat pixels = PictureMat(picture);
  if (!Inside(pixels, seed) || InBallDisc(balls, cv::Point(seed.X, seed.Y))) return kMinTolerance;
  // The neighbourhood's spread
  cv::Scalar mean, deviation;
  cv::meanStdDev(pixels(SeedSquare(pixels, seed)), mean, deviation);
  const double spread = std::max({deviation[0], deviation[1], deviation[2]});
  const int first = std::clamp(static_cast<int>(std::lround(6 * spread)), kMinTolerance, kMaxTolerance);
  // The region it grows to, and what lies around it
  cv::Rect box;
  const cv::Mat1b grown = SimilarPart(pixels, balls, seed, mean, first, box);
  cv::Scalar around;
  if (!ColourAround(pixels, balls, grown, box, around)) return first;
  // Halfway to the surroundings
  double contrast = 0;
  for (int c = 0; c < 3; ++c) contrast = std::max(contrast, std::abs(around[c] - mean[c]));
  return std::clamp(std::max(first, static_cast<int>(std::lround(contrast / 2))), kMinTolerance, kMaxTolerance);
}

TRegionOutline GrowRegion(const TBitmap& picture, const TRefBalls& balls, TPoint seed, int tolerance, bool fillHoles,
                          int64_t minHolePixels) {
  // Inputs
  const cv::Mat pixels = PictureMat(picture);
  if (!Inside(pixels, seed) || InBallDisc(balls, cv::Point(seed.X, seed.Y))) return {};
  // Similar colours connected to the seed
  cv::Rect box;
  const cv::Mat1b grown = SimilarPart(pixels, balls, seed, cv::mean(pixels(SeedSquare(pixels, seed))), tolerance, box);
  // Its outline; the box within the larger mask keeps a border, which the
  // fill marked with 1 to keep itself in
  cv::Mat1b component = grown(cv::Rect(box.x, box.y, box.width + 2, box.height + 2)) == 255;
  const cv::Point origin = box.tl() - cv::Point(1, 1);
  TRegionOutline region = RegionOfMask(component, origin, fillHoles, minHolePixels);
  region.Colour = ColourOfMask(pixels, component, origin);
  return region;
}
