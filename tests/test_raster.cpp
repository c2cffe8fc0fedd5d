// The raster layer: byte layout, conversions and the canvas operations the
// pixel algorithms and the marks rely on.
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/Raster.h"

namespace {

void Fill(TBitmap& b, TColor c) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.Canvas().SetPixel(x, y, c);
}

}  // namespace

TEST(Raster, RowsHoldBlueGreenRedTriples) {
  TBitmap b;
  b.SetSize(3, 2);
  EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
  b.Canvas().SetPixel(2, 1, TColor{30, 20, 10});
  const uint8_t* row = b.ScanLine(1);
  EXPECT_EQ(row[6], 10);
  EXPECT_EQ(row[7], 20);
  EXPECT_EQ(row[8], 30);
  EXPECT_EQ(b.Canvas().GetPixel(2, 1), (TColor{30, 20, 10}));
}

TEST(Raster, ConversionTo32BitsKeepsColoursAndAddsAFourthByte) {
  TBitmap b;
  b.SetSize(2, 1);
  b.Canvas().SetPixel(1, 0, TColor{1, 2, 3});
  b.SetPixelFormat(TPixelFormat::pf32bit);
  const uint8_t* row = b.ScanLine(0);
  EXPECT_EQ(row[4], 3);
  EXPECT_EQ(row[5], 2);
  EXPECT_EQ(row[6], 1);
  b.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(b.Canvas().GetPixel(1, 0), (TColor{1, 2, 3}));
}

TEST(Raster, LineLeavesOutItsEndPixel) {
  TBitmap b;
  b.SetSize(10, 3);
  Fill(b, clWhite);
  b.Canvas().PenColor = clBlue;
  b.Canvas().MoveTo(1, 1);
  b.Canvas().LineTo(5, 1);
  for (int x = 1; x < 5; ++x) EXPECT_EQ(b.Canvas().GetPixel(x, 1), clBlue) << x;
  EXPECT_EQ(b.Canvas().GetPixel(5, 1), clWhite);
  EXPECT_EQ(b.Canvas().GetPixel(0, 1), clWhite);
}

TEST(Raster, TextIsDrawnInTheFontColourOnTheBrushColour) {
  TBitmap b;
  b.SetSize(200, 40);
  Fill(b, clBlack);
  b.Canvas().BrushColor = clRed;
  b.Canvas().FontColor = clYellow;
  b.Canvas().TextOut(10, 5, "TEST123");
  EXPECT_EQ(b.Canvas().GetPixel(10, 5), clRed);
  int yellow = 0, other = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) {
      TColor c = b.Canvas().GetPixel(x, y);
      if (c == clYellow) ++yellow;
      else if (!(c == clRed) && !(c == clBlack)) ++other;
    }
  EXPECT_GT(yellow, 20);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(b.Canvas().GetPixel(9, 5), clBlack);
}

TEST(Raster, FrameRectCoversTheRightAndBottomExclusiveBorder) {
  TBitmap b;
  b.SetSize(6, 6);
  Fill(b, clWhite);
  b.Canvas().BrushColor = clBlue;
  b.Canvas().FrameRect(2, 2, 4, 4);
  int blue = 0;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) blue += b.Canvas().GetPixel(x, y) == clBlue;
  EXPECT_EQ(blue, 4);
  EXPECT_EQ(b.Canvas().GetPixel(3, 3), clBlue);
}

TEST(Raster, EmptyBitmapTakesEveryOperationWithoutFault) {
  TBitmap b;
  EXPECT_TRUE(b.Empty());
  b.Canvas().TextOut(0, 0, "x");
  b.Canvas().LineTo(5, 5);
  b.Canvas().SetPixel(0, 0, clRed);
  b.SetPixelFormat(TPixelFormat::pf32bit);
  b.SetPixelFormat(TPixelFormat::pf24bit);
  EXPECT_EQ(b.Width(), 0);
}

TEST(Raster, ResizeKeepsTheOverlap) {
  TBitmap b;
  b.SetSize(4, 4);
  b.Canvas().SetPixel(1, 1, clRed);
  b.SetWidth(2);
  b.SetHeight(3);
  EXPECT_EQ(b.Width(), 2);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(b.Canvas().GetPixel(1, 1), clRed);
}

TEST(Raster, HugeBitmapIsAnOutOfMemoryError) {
  TBitmap b;
  EXPECT_THROW(b.SetSize(1 << 30, 1 << 30), EOutOfMemory);
  EXPECT_EQ(b.Width(), 0);
}
