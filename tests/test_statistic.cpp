// Measures of a radius-vote histogram and its chart, checked on the pixels
// of the drawn bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "detection/Statistic.h"
#include "platform/NumberText.h"

namespace {

using Hist = std::vector<int32_t>;

Hist Bins(int32_t n, std::vector<std::pair<int32_t, int32_t>> set = {}) {
  Hist h(n, 0);
  for (const auto& [bin, count] : set) h[bin] = count;
  return h;
}

bool IsWhite(const TBitmap& b, int x, int y) { return b.Canvas().GetPixel(x, y) == clWhite; }

// The 500 x 415 chart of the detection run: L 60, R 440, T 70, B 385.
constexpr int kL = 60, kR = 440, kT = 70, kB = 385, kW = 500, kH = 415;
int XOf(int j, int high = 199) { return kL + static_cast<int>(std::nearbyint(j * (380.0 / high))); }
int YOf(int v, double ymin, double ymax) {
  return kB - static_cast<int>(std::nearbyint((v - ymin) * (315.0 / (ymax - ymin))));
}

// A text drawn as the chart draws it: default font colour on an opaque white
// box, the box's top-left corner at (x, y).
void ExpectText(const TBitmap& chart, int x, int y, int fontHeight, const std::string& text) {
  TBitmap expected;
  expected.SetSize(chart.Width(), chart.Height());
  TCanvas& c = expected.Canvas();
  c.BrushColor = clWhite;
  c.PenColor = clWhite;
  c.Rectangle(0, 0, chart.Width(), chart.Height());
  c.FontHeight = fontHeight;
  c.TextOut(x, y, text);
  const int w = c.TextWidth(text), h = c.TextHeight(text);
  int ink = 0, differ = 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) {
      ink += !IsWhite(expected, xx, yy);
      differ += !(chart.Canvas().GetPixel(xx, yy) == c.GetPixel(xx, yy));
    }
  EXPECT_GT(ink, 0) << text;
  EXPECT_EQ(differ, 0) << "text \"" << text << "\" at " << x << "," << y;
}

bool RowHas(const TBitmap& b, int y, int x1, int x2, TColor color) {
  for (int x = x1; x < x2; ++x)
    if (b.Canvas().GetPixel(x, y) == color) return true;
  return false;
}

void ExpectCross(const TBitmap& b, int x, int y) {
  const std::pair<int, int> at[] = {{x, y}, {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
  for (const auto& [px, py] : at) EXPECT_EQ(b.Canvas().GetPixel(px, py), clRed) << px << "," << py;
}

}  // namespace

TEST(Statistic, HistWidthSpansOneBinBeforeToOneBinAfter) {
  struct Case {
    const char* what;
    Hist hist;
    int32_t expected;
  };
  Hist tenToTwenty = Bins(200);
  for (int i = 10; i <= 20; ++i) tenToTwenty[i] = i;
  const Case cases[] = {
      {"all zero", Bins(200), 199},
      {"bins 10 to 20", tenToTwenty, 12},
      {"single bin 1", Bins(200, {{1, 3}}), 2},
      {"single bin 57", Bins(200, {{57, 1}}), 2},
      {"single bin 198", Bins(200, {{198, 9}}), 2},
      {"only bin 0", Bins(200, {{0, 4}}), 1},
      {"only bin 199", Bins(200, {{199, 4}}), 1},
      // Bin 0 never opens the span and bin 199 never closes it.
      {"bins 0 and 190", Bins(200, {{0, 5}, {190, 1}}), 2},
      {"bins 0 and 199: the scans cross", Bins(200, {{0, 1}, {199, 1}}), -197},
      {"negative counts are non-zero", Bins(200, {{30, -2}}), 2},
      {"15 in bin 10, 1 in bin 50", Bins(200, {{10, 15}, {50, 1}}), 42},
      {"15 in bin 10, 1 in bin 60", Bins(200, {{10, 15}, {60, 1}}), 52},
      {"one bin", Hist{0}, 0},
      {"one non-zero bin", Hist{5}, 0},
      {"two bins", Hist{0, 3}, 1},
      {"empty", Hist{}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(HistWidth(c.hist), c.expected) << c.what;
}

TEST(Statistic, HistMaxClampsTheRangeAndStartsBelowEveryCount) {
  Hist h = Bins(200, {{0, 90}, {1, 4}, {2, 7}, {3, 1}, {10, 15}, {16, 3}, {17, 99},
                      {189, 50}, {190, 8}, {199, 9}});
  const Hist negative(5, -5);
  struct Case {
    int32_t from, to;
    const Hist& hist;
    int32_t expected;
  };
  const Case cases[] = {
      {3, 16, h, 15},       {-5, 2, h, 90},    {1, 2, h, 7},
      {190, 300, h, 9},     {199, 199, h, 9},  {10, 5, h, -2147483647},
      {250, 300, h, -2147483647},              {0, 4, negative, -5},
      {-3, -1, h, -2147483647},                {0, 5, Hist{}, -2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(HistMax(c.from, c.to, c.hist), c.expected) << c.from << ".." << c.to;
}

TEST(Statistic, PlotCrossSetsFivePixelsAndClipsAtTheBorder) {
  TBitmap b;
  b.SetSize(5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) b.Canvas().SetPixel(x, y, clWhite);
  PlotCross(2, 2, clRed, b);
  PlotCross(0, 4, clBlue, b);
  int red = 0, blue = 0;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      red += b.Canvas().GetPixel(x, y) == clRed;
      blue += b.Canvas().GetPixel(x, y) == clBlue;
    }
  EXPECT_EQ(red, 5);
  ExpectCross(b, 2, 2);
  EXPECT_EQ(blue, 3);
  EXPECT_EQ(b.Canvas().GetPixel(1, 4), clBlue);
  EXPECT_EQ(b.Canvas().GetPixel(0, 3), clBlue);
}

TEST(Statistic, ChartTextsAndLabelsOfTheDetectionRun) {
  // Counts 0..40: yscale 315/40 = 7.875, so a count of 12 lies 94.5 -> 94 rows up.
  const Hist hist = Bins(200, {{0, 40}, {5, 12}});
  TBitmap chart;
  DrawHistogram("Vote 3 width 12", hist, kW, kH, chart);
  ASSERT_EQ(chart.Width(), kW);
  ASSERT_EQ(chart.Height(), kH);

  ExpectText(chart, 5, 5, 24, "Vote 3 width 12");
  ExpectText(chart, 5, 40, 10, "xmax-xmin = 199");
  ExpectText(chart, 105, 40, 10, "ymax-ymin = 40");
  ExpectText(chart, 210, 40, 10, "max = 40");

  // Count 12 at row 291 (not 290); bin 0 has its marker, the last bin none.
  ASSERT_EQ(XOf(5), 70);
  ExpectCross(chart, 70, 291);
  EXPECT_NE(chart.Canvas().GetPixel(69, 290), clRed);
  EXPECT_NE(chart.Canvas().GetPixel(71, 290), clRed);
  EXPECT_NE(chart.Canvas().GetPixel(70, 289), clRed);
  ExpectCross(chart, kL, kT);
  ASSERT_EQ(XOf(198), kR - 2);  // its right arm reaches R - 1
  const std::pair<int, int> lastCross[] = {{kR, kB}, {kR + 1, kB}, {kR, kB - 1}, {kR, kB + 1}};
  for (const auto& [x, y] : lastCross) EXPECT_NE(chart.Canvas().GetPixel(x, y), clRed) << x << "," << y;

  // Bin labels every 28th bin, the origin label 0 at L, nothing else in the band.
  const int labelX[] = {112, 165, 218, 272, 325, 379, 432};
  const int labelBin[] = {27, 55, 83, 111, 139, 167, 195};
  TBitmap expected;
  expected.SetSize(kW, kH);
  TCanvas& e = expected.Canvas();
  e.BrushColor = clWhite;
  e.PenColor = clWhite;
  e.Rectangle(0, 0, kW, kH);
  e.FontHeight = 10;
  for (int k = 0; k < 7; ++k) {
    ASSERT_EQ(XOf(labelBin[k]), labelX[k]);
    e.TextOut(labelX[k], 395, IntToStr(labelBin[k]));
  }
  e.TextOut(kL, 395, "0");
  const int bandBottom = 395 + e.TextHeight("0");
  for (int y = kB + 3; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      ASSERT_EQ(chart.Canvas().GetPixel(x, y), e.GetPixel(x, y)) << x << "," << y;
  for (int k = 0; k < 7; ++k) {
    bool inkFromX = false;
    for (int y = 395; y < bandBottom; ++y) {
      for (int x = labelX[k] - 4; x < labelX[k]; ++x) EXPECT_TRUE(IsWhite(chart, x, y)) << x << "," << y;
      for (int x = labelX[k]; x < labelX[k] + 4; ++x) inkFromX |= !IsWhite(chart, x, y);
    }
    EXPECT_TRUE(inkFromX) << labelBin[k];
  }
}

TEST(Statistic, AxesBlackAndTopRuleBlueWhenNoGridRule) {
  // Bins at 20 (row 227), one at 40 (row T = 70), one at 0 (row B); none of
  // the rows 70, 227, 385 is a multiple of 13, so no grid rule is drawn.
  Hist hist(200, 20);
  hist[100] = 40;
  hist[150] = 0;
  TBitmap chart;
  DrawHistogram("t", hist, kW, kH, chart);
  ASSERT_EQ(YOf(20, 0, 40), 227);

  for (int x = kL; x < XOf(145); ++x) EXPECT_EQ(chart.Canvas().GetPixel(x, kB), clBlack) << x;
  for (int x = XOf(155); x < kR; ++x) EXPECT_EQ(chart.Canvas().GetPixel(x, kB), clBlack) << x;
  EXPECT_NE(chart.Canvas().GetPixel(kR, kB), clBlack);  // line ends exclude the end pixel
  for (int y = kT + 1; y < kB; ++y)
    if (std::abs(y - 227) > 1) {
      EXPECT_EQ(chart.Canvas().GetPixel(kL, y), clBlack) << y;
    }

  for (int x = kL + 1; x < kR; ++x) {
    const TColor want = std::abs(x - XOf(100)) <= 1 ? clRed : clBlue;
    EXPECT_EQ(chart.Canvas().GetPixel(x, kT), want) << x;
  }
  for (int y = 0; y < kH; ++y) EXPECT_FALSE(RowHas(chart, y, 0, kW, clSilver)) << y;
  // The data line between markers is blue, solid.
  for (int x = XOf(10) + 2; x < XOf(11) - 1; ++x) EXPECT_EQ(chart.Canvas().GetPixel(x, 227), clBlue);
}

TEST(Statistic, GridRulesOnRowsDivisibleByHighDiv15) {
  // Pick two counts: one whose row is a multiple of 13, one whose row is not.
  int onRule = 0, offRule = 0;
  for (int v = 1; v < 40; ++v) {
    const int y = YOf(v, 0, 40);
    if (y % 13 == 0 && !onRule) onRule = v;
    if (y % 13 != 0 && !offRule) offRule = v;
  }
  ASSERT_TRUE(onRule && offRule);
  const Hist hist = Bins(200, {{0, 40}, {50, onRule}, {150, offRule}});
  TBitmap chart;
  DrawHistogram("t", hist, kW, kH, chart);

  const int yOn = YOf(onRule, 0, 40), yOff = YOf(offRule, 0, 40);
  EXPECT_TRUE(RowHas(chart, yOn, kL, kR, clSilver));
  EXPECT_TRUE(RowHas(chart, yOn, kL + 1, kR, clWhite)) << "a dashed rule has gaps";
  ExpectText(chart, 5, yOn - 10, 10, IntToStr(onRule));
  EXPECT_FALSE(RowHas(chart, yOff, 0, kW, clSilver));
  // The top rule follows the last rule's dashed silver pen.
  EXPECT_TRUE(RowHas(chart, kT, kL, kR, clSilver));
  EXPECT_TRUE(RowHas(chart, kT, kL + 1, kR, clWhite));
}

TEST(Statistic, ShortHistogramRulesEveryBinFromOneAndLabelsEveryBin) {
  // High 4: every bin from 1 gets a rule (twice on the same row for the two
  // 2s), bin 0 none of its own; (R - L) div 50 = 7, so 4 div 7 = 0: every bin
  // is labelled.
  const Hist hist{4, 0, 7, 2, 2};
  TBitmap chart;
  DrawHistogram("short", hist, kW, kH, chart);
  const double ymin = 0, ymax = 7;
  ExpectText(chart, 5, 40, 10, "xmax-xmin = 4");
  ExpectText(chart, 105, 40, 10, "ymax-ymin = 7");
  ExpectText(chart, 210, 40, 10, "max = 7");
  for (int v : {0, 7, 2}) {
    EXPECT_TRUE(RowHas(chart, YOf(v, ymin, ymax), kL + 1, kR, clSilver)) << v;
    ExpectText(chart, 5, YOf(v, ymin, ymax) - 10, 10, IntToStr(v));
  }
  EXPECT_FALSE(RowHas(chart, YOf(4, ymin, ymax), 0, kW, clSilver));
  for (int j = 1; j < 4; ++j) ExpectText(chart, XOf(j, 4), 395, 10, IntToStr(j));
  ExpectText(chart, kL, 395, 10, "0");
  for (int j = 0; j < 4; ++j) ExpectCross(chart, XOf(j, 4), YOf(hist[j], ymin, ymax));
}

TEST(Statistic, FlatHistogramsLieOnTheXAxis) {
  struct Case {
    const char* what;
    Hist hist;
    const char* range;
    const char* max;
  };
  const Case cases[] = {
      {"all zero", Bins(200), "ymax-ymin = 1", "max = 1"},
      {"all equal", Hist(200, 7), "ymax-ymin = 0", "max = 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap chart;
    DrawHistogram("flat", c.hist, kW, kH, chart);
    ExpectText(chart, 105, 40, 10, c.range);
    ExpectText(chart, 210, 40, 10, c.max);
    for (int j = 0; j < 199; ++j) EXPECT_EQ(chart.Canvas().GetPixel(XOf(j), kB), clRed) << j;
    for (int x = kL; x < kR; ++x) {
      const TColor p = chart.Canvas().GetPixel(x, kB);
      EXPECT_TRUE(p == clBlue || p == clRed) << x;
    }
    for (int x = kL + 1; x < kR; ++x) EXPECT_EQ(chart.Canvas().GetPixel(x, kT), clBlue) << x;
  }
}

TEST(Statistic, DegenerateChartsDrawWithoutFault) {
  struct Case {
    const char* what;
    Hist hist;
    int width, height;
  };
  const Case cases[] = {
      {"one bin", Hist{5}, kW, kH},         {"empty", Hist{}, kW, kH},
      {"zero size", Bins(200), 0, 0},        {"tiny", Bins(200, {{3, 9}}), 10, 10},
      {"flat strip", Bins(200, {{3, 9}}), 500, 40},
      {"negative size", Bins(20, {{3, 9}}), -5, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap chart;
    DrawHistogram("x", c.hist, c.width, c.height, chart);
    EXPECT_EQ(chart.Width(), std::max(0, c.width));
    EXPECT_EQ(chart.Height(), std::max(0, c.height));
  }
  TBitmap one;
  DrawHistogram("x", Hist{5}, kW, kH, one);
  ExpectText(one, 5, 40, 10, "xmax-xmin = 0");
  ExpectText(one, 105, 40, 10, "ymax-ymin = 0");
  for (int x = kL + 1; x < kR; ++x) EXPECT_EQ(one.Canvas().GetPixel(x, kT), clBlue) << x;
}

TEST(Statistic, NarrowChartLabelsEveryBin) {
  // 150 wide: R - L = 30, so (R - L) div 50 is 0 and every bin gets its label.
  const Hist hist{1, 2, 3, 2, 1, 0};
  TBitmap chart;
  DrawHistogram("n", hist, 150, 200, chart);
  for (int j = 0; j < 5; ++j) ExpectText(chart, 60 + 6 * j, 180, 10, IntToStr(j));
}

TEST(Statistic, ChartDependsOnlyOnItsInputs) {
  // A canvas left in another state and a bitmap of another size give the same
  // chart as a fresh bitmap.
  const Hist hist = Bins(200, {{10, 17}, {20, 3}, {50, 1}});
  TBitmap fresh;
  DrawHistogram("Vote 1 width 42", hist, kW, kH, fresh);
  TBitmap used;
  used.SetSize(30, 700);
  TCanvas& c = used.Canvas();
  c.PenColor = clRed;
  c.PenStyle = TPenStyle::psDash;
  c.BrushColor = clBlack;
  c.BrushStyle = TBrushStyle::bsClear;
  c.FontHeight = 31;
  c.MoveTo(3, 3);
  DrawHistogram("Vote 1 width 42", hist, kW, kH, used);
  ASSERT_EQ(used.Width(), kW);
  ASSERT_EQ(used.Height(), kH);
  int differ = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) differ += !(used.Canvas().GetPixel(x, y) == fresh.Canvas().GetPixel(x, y));
  EXPECT_EQ(differ, 0);
  EXPECT_TRUE(IsWhite(used, kW - 1, 0));
  EXPECT_TRUE(IsWhite(used, 0, kH - 1));
}
