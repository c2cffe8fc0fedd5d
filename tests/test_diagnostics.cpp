// The diagnostic commands "Test" and "Rechnen" on plain bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "platform/NumberText.h"
#include "ui/Diagnostics.h"

namespace {

// A 24-bit picture of random bytes; a fixed seed keeps it the same every run.
void FillNoise(TBitmap& picture, int width, int height, uint32_t seed) {
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  picture.SetSize(width, height);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = picture.ScanLine(y);
    for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<uint8_t>(random());
  }
}

void FillColour(TBitmap& picture, int width, int height, TColor colour) {
  picture.SetPixelFormat(TPixelFormat::pf24bit);
  picture.SetSize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.Canvas().SetPixel(x, y, colour);
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
    return false;
  const size_t rowBytes = static_cast<size_t>(a.Image().bytesPerLine());
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), rowBytes) != 0) return false;
  return true;
}

// The byte texts as written: one TextOut per byte read, each reading the
// picture as the earlier texts left it.
void DrawByteTextsPlain(TBitmap& picture) {
  picture.SetPixelFormat(TPixelFormat::pf32bit);
  picture.Canvas().FontColor = clYellow;
  for (int y = 0; y < picture.Height(); ++y)
    for (int k = 0; k < picture.Width(); ++k)
      picture.Canvas().TextOut(200, 30, IntToStr(picture.ScanLine(y)[3 * k]));
}

void CopyPicture(const TBitmap& from, TBitmap& to) {
  to.Assign(from.Image().copy());
  to.Canvas().BrushColor = from.Canvas().BrushColor;
  to.Canvas().BrushStyle = from.Canvas().BrushStyle;
  to.Canvas().FontColor = from.Canvas().FontColor;
  to.Canvas().PenColor = from.Canvas().PenColor;
}

int CountColour(const TBitmap& picture, int x1, int y1, int x2, int y2, TColor colour) {
  int count = 0;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) count += picture.Canvas().GetPixel(x, y) == colour;
  return count;
}

}  // namespace

TEST(ShowPolygon, ListsVerticesDrawsPolygonAndText) {
  struct Case {
    std::vector<TPoint> points;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{{10, 20}, {30, 40}, {50, 10}}, {"10 20", "30 40", "50 10"}},
      {{}, {}},
      {{{-5, 7}}, {"-5 7"}},
  };
  for (const Case& c : cases) {
    TBitmap picture;
    FillColour(picture, 260, 60, clWhite);
    EXPECT_EQ(ShowPolygon(c.points, picture), c.lines);

    // Text box at (200, 1): yellow glyphs on the red brush, nothing else.
    const TCanvas& canvas = picture.Canvas();
    const int right = std::min(260, 200 + canvas.TextWidth("TEST123456789"));
    const int bottom = 1 + canvas.TextHeight("TEST123456789");
    const int box = (right - 200) * (bottom - 1);
    const int yellow = CountColour(picture, 200, 1, right, bottom, clYellow);
    EXPECT_GT(yellow, 0);
    EXPECT_EQ(yellow + CountColour(picture, 200, 1, right, bottom, clRed), box);
    EXPECT_EQ(canvas.BrushColor, clRed);
    EXPECT_EQ(canvas.PenColor, clBlue);

    if (c.points.empty()) {
      // No polygon: everything outside the text box is untouched.
      const int whiteOutside = CountColour(picture, 0, 0, 260, 60, clWhite) -
                               CountColour(picture, 200, 1, right, bottom, clWhite);
      EXPECT_EQ(whiteOutside, 260 * 60 - box);
    } else if (c.points.size() == 3) {
      EXPECT_EQ(picture.Canvas().GetPixel(30, 25), clRed);   // inside the triangle
      EXPECT_GT(CountColour(picture, 10, 10, 51, 41, clBlue), 40);  // the outline
      EXPECT_EQ(picture.Canvas().GetPixel(5, 50), clWhite);
    }
  }
}

TEST(ShowPolygon, EmptyPictureStillListsVertices) {
  TBitmap picture;
  EXPECT_EQ(ShowPolygon({{1, 2}, {3, 4}}, picture), (std::vector<std::string>{"1 2", "3 4"}));
  EXPECT_TRUE(picture.Empty());
}

TEST(CountBlackPixels, CountsOnlyPixelsBlackInAllThreeBytes) {
  struct Case {
    std::vector<std::pair<TPoint, TColor>> pixels;
    int64_t count;
  };
  const Case cases[] = {
      {{{{0, 0}, clBlack}, {{5, 9}, clBlack}, {{9, 0}, clBlack}}, 3},
      {{{{0, 0}, {1, 0, 0}}, {{1, 0}, {0, 1, 0}}, {{2, 0}, {0, 0, 1}}}, 0},
      {{{{0, 0}, clBlack}, {{1, 0}, {0, 0, 1}}}, 1},
      {{}, 0},
  };
  for (const Case& c : cases) {
    TBitmap picture;
    FillColour(picture, 10, 10, clWhite);
    for (const auto& [at, colour] : c.pixels) picture.Canvas().SetPixel(at.X, at.Y, colour);
    EXPECT_EQ(CountBlackPixels(picture), c.count);
    EXPECT_EQ(picture.PixelFormat(), TPixelFormat::pf32bit);
  }
}

TEST(CountBlackPixels, EmptyPictureCountsZero) {
  TBitmap picture;
  EXPECT_EQ(CountBlackPixels(picture), 0);
  EXPECT_TRUE(picture.Empty());
}

TEST(CountBlackPixels, WritesCountAtTopOnCurrentBrush) {
  TBitmap picture, expected;
  FillColour(picture, 240, 20, clBlack);
  picture.Canvas().BrushColor = clTeal;
  CopyPicture(picture, expected);
  expected.Canvas().FontColor = clYellow;
  expected.Canvas().TextOut(200, 1, "4800");
  expected.SetPixelFormat(TPixelFormat::pf32bit);

  EXPECT_EQ(CountBlackPixels(picture), 240 * 20);
  // 20 rows: the byte texts at row 30 fall outside, so only the count shows.
  EXPECT_TRUE(SamePixels(picture, expected));
}

// The replayed byte texts end with exactly the pixels of drawing each text in
// turn: pictures whose later rows read bytes the texts have overwritten
// (width above 267 reaches x >= 200 at 4 bytes per pixel), pictures that clip
// the texts, other brushes, and a picture wider than the replay's scratch area.
TEST(DrawByteTexts, SameAsOneTextPerByte) {
  struct Case {
    int width, height;
    uint32_t seed;  // 0: all black, so any other value read comes from a text
    TColor brush;
    TBrushStyle style;
  };
  const Case cases[] = {
      {300, 48, 1, clWhite, TBrushStyle::bsSolid},
      {340, 45, 2, clRed, TBrushStyle::bsSolid},
      {290, 60, 3, clSilver, TBrushStyle::bsClear},
      {205, 35, 4, clWhite, TBrushStyle::bsSolid},
      {212, 40, 5, clBlue, TBrushStyle::bsSolid},
      {150, 50, 6, clWhite, TBrushStyle::bsSolid},
      {1, 1, 7, clWhite, TBrushStyle::bsSolid},
      {300, 44, 0, clWhite, TBrushStyle::bsSolid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    TBitmap fast, plain;
    if (c.seed == 0)
      FillColour(fast, c.width, c.height, clBlack);
    else
      FillNoise(fast, c.width, c.height, c.seed);
    fast.Canvas().BrushColor = c.brush;
    fast.Canvas().BrushStyle = c.style;
    CopyPicture(fast, plain);

    DrawByteTexts(fast);
    DrawByteTextsPlain(plain);
    EXPECT_TRUE(SamePixels(fast, plain));
  }
}
