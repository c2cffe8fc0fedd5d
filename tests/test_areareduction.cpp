// Area-averaging reductions: each pixel the mean of the area it covers.
#include <gtest/gtest.h>

#include <stdexcept>

#include "imaging/AreaReduction.h"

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
