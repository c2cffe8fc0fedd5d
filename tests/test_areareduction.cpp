// Area-averaging reductions: each pixel the mean of the area it covers.
#include <gtest/gtest.h>

#include "SimdTargets.h"

#include <opencv2/imgproc.hpp>
#include <stdexcept>
#include <string>

#include "imaging/AreaReduction.h"
#include "imaging/AreaWeights.h"
#include "imaging/RedAreaReduction.h"

namespace {

// One row of red values (blue and green follow them).
void Row(TBitmap& bitmap, const std::vector<uint8_t>& reds, int32_t height = 1) {
  bitmap.SetSize(static_cast<int>(reds.size()), height);
  for (int32_t y = 0; y < height; ++y)
    for (size_t x = 0; x < reds.size(); ++x)
      for (int c = 0; c < 3; ++c) bitmap.ScanLine(y)[3 * x + c] = reds[x];
}

int Red(const TBitmap& bitmap, int x, int y) { return bitmap.ScanLine(y)[3 * x + 2]; }

}  // namespace

TEST(ReducePicture, AveragesTheAreaEachPixelCovers) {
  struct Case {
    std::vector<uint8_t> reds;
    double factor;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {{10, 20, 30, 40}, 2, {15, 35}},
      {{0, 0, 255}, 1.5, {0, 170}},          // the middle pixel counts half to each
      {{90, 90, 90, 90, 90}, 1.68, {90, 90, 90}},
      {{1, 2, 3}, 1, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    TBitmap source, reduced;
    Row(source, c.reds, 4);
    ReducePicture(source, c.factor, reduced);
    ASSERT_EQ(reduced.Width(), static_cast<int>(c.expected.size()));
    for (size_t x = 0; x < c.expected.size(); ++x)
      for (int y = 0; y < reduced.Height(); ++y) EXPECT_EQ(Red(reduced, static_cast<int>(x), y), c.expected[x]);
  }
}

TEST(ReducePicture, TheRedChannelAloneGivesTheSameRedBytes) {
  TBitmap source, whole, red;
  source.SetSize(37, 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x)
      for (int c = 0; c < 3; ++c) source.ScanLine(y)[3 * x + c] = static_cast<uint8_t>((x * 37 + y * 11 + c * 70) % 256);
  for (const double factor : {1.68, 3.0, 0.84}) {
    SCOPED_TRACE(factor);
    ReducePicture(source, factor, whole);
    ReduceRedChannel(source, factor, red);
    ASSERT_EQ(red.Width(), whole.Width());
    ASSERT_EQ(red.Height(), whole.Height());
    for (int y = 0; y < red.Height(); ++y)
      for (int x = 0; x < red.Width(); ++x) {
        EXPECT_EQ(Red(red, x, y), Red(whole, x, y));
        EXPECT_EQ(red.ScanLine(y)[3 * x], 0);
        EXPECT_EQ(red.ScanLine(y)[3 * x + 1], 0);
      }
  }
}

TEST(ReducePicture, SizesEmptyPicturesAndBadFactors) {
  EXPECT_EQ(ReducedExtent(1000, 1.68), 595);
  EXPECT_EQ(ReducedExtent(3, 100), 1);
  EXPECT_EQ(ReducedExtent(0, 2), 0);
  TBitmap reduced;
  ReducePicture(TBitmap(), 2, reduced);
  EXPECT_TRUE(reduced.Empty());
  TBitmap row, wide;
  Row(row, {1, 2});
  EXPECT_THROW(ReducePicture(row, 0, reduced), std::invalid_argument);
  ReducePicture(row, 0.5, reduced);  // enlarged
  EXPECT_EQ(reduced.Width(), 4);
  Row(wide, {1, 2, 3, 4, 5, 6, 7, 8}, 3);
  ReducePicture(wide, 4, reduced);
  EXPECT_EQ(reduced.Width(), 2);
  EXPECT_EQ(reduced.Height(), 1);
}

namespace {

// Noise with runs of 0 and 255, so that sums land on every rounding case
// and at both ends of the byte range.
void Noise(TBitmap& bitmap, int32_t width, int32_t height, uint32_t seed) {
  bitmap.SetSize(width, height);
  uint32_t state = seed;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < 3 * width; ++x) {
      state = state * 1664525u + 1013904223u;
      const uint32_t r = state >> 24;
      bitmap.ScanLine(y)[x] = static_cast<uint8_t>(r < 32 ? 0 : r < 64 ? 255 : r);
    }
}

// OpenCV's reduction of the red channel alone, as plain as it comes.
cv::Mat OpenCvRed(const TBitmap& source, double factor) {
  const QImage& image = source.Image();
  const cv::Mat bgr(image.height(), image.width(), CV_8UC3, const_cast<uchar*>(image.constBits()),
                    static_cast<size_t>(image.bytesPerLine()));
  cv::Mat red, reduced;
  cv::extractChannel(bgr, red, 2);
  cv::resize(red, reduced, cv::Size(ReducedExtent(image.width(), factor), ReducedExtent(image.height(), factor)), 0,
             0, cv::INTER_AREA);
  return reduced;
}

// The first pixel whose red byte differs from OpenCV's, or whose blue or green is not 0; "" when none.
std::string FirstDifference(const TBitmap& reduced, const cv::Mat& expected) {
  if (reduced.Width() != expected.cols || reduced.Height() != expected.rows) return "extents differ";
  for (int y = 0; y < expected.rows; ++y)
    for (int x = 0; x < expected.cols; ++x) {
      const uint8_t* p = reduced.ScanLine(y) + 3 * x;
      if (p[2] != expected.at<uint8_t>(y, x) || p[0] != 0 || p[1] != 0)
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(p[2]) + " against " +
               std::to_string(expected.at<uint8_t>(y, x));
    }
  return "";
}

}  // namespace

// The search reduces the halved picture by 2^(3/4), by powers of it where it
// skips scales, and the full picture by the square root of 2.
TEST(ReduceRedChannel, GivesOpenCvsAreaPixelsBitForBit) {
  const double factors[] = {1.681792830507429, 2.8284271247461903, 4.756828460010884, 8, 13.454342644059432, 16,
                            1.4142135623730951, 1.5, 2, 3};
  const int32_t sizes[][2] = {{1, 1},   {1, 9},   {9, 1},    {2, 3},     {5, 5},    {7, 4},   {13, 9},
                              {37, 23}, {64, 48}, {101, 67}, {333, 211}, {1000, 3}, {4, 700}, {1201, 799}};
  uint32_t seed = 1;
  for (const auto& size : sizes) {
    TBitmap source;
    Noise(source, size[0], size[1], seed++);
    for (const double factor : factors) {
      SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]) + " by " + std::to_string(factor));
      const cv::Mat expected = OpenCvRed(source, factor);
      TBitmap reduced;
      ReduceRedChannel(source, factor, reduced);
      EXPECT_EQ(FirstDifference(reduced, expected), "");
      // The weighted reduction itself, where OpenCV weighs the pixels, in
      // every instruction set: blue and green start as noise.
      if (!WeightedAreaReduction(size[0], size[1], expected.cols, expected.rows)) continue;
      ForEachSimdTarget([&] {
        Noise(reduced, expected.cols, expected.rows, seed);
        ReduceRedArea(source.ScanLine(0), static_cast<size_t>(source.Image().bytesPerLine()), size[0], size[1],
                      reduced.ScanLine(0), static_cast<size_t>(reduced.Image().bytesPerLine()), expected.cols,
                      expected.rows);
        EXPECT_EQ(FirstDifference(reduced, expected), "");
      });
    }
  }
}

TEST(ReduceRedChannel, LeavesWholeFactorsAndGrowingSidesToOpenCv) {
  EXPECT_TRUE(WeightedAreaReduction(100, 100, 59, 59));
  EXPECT_TRUE(WeightedAreaReduction(100, 100, 50, 59));  // one factor whole, the other not
  EXPECT_FALSE(WeightedAreaReduction(100, 60, 50, 20));  // both whole: OpenCV averages blocks
  EXPECT_FALSE(WeightedAreaReduction(100, 60, 101, 30));
  TBitmap small, out;
  small.SetSize(4, 4);
  EXPECT_THROW(ReduceRedArea(small.ScanLine(0), 12, 4, 4, out.ScanLine(0), 6, 2, 2), std::invalid_argument);
}
