#include "detection/Statistic.h"

#include <cmath>

#include "platform/NumberText.h"

namespace {

int32_t High(std::span<const int32_t> hist) { return static_cast<int32_t>(hist.size()) - 1; }

int32_t Round(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Where the chart puts bin j and count v.
struct TChartScale {
  int32_t L, R, T, B;
  double XScale;  // 0 for a one-bin histogram: every point at L
  double YMin, YMax;
  double YScale;  // 0 when all counts are equal: the data lies on row B

  int32_t X(int32_t j) const { return L + Round(j * XScale); }
  int32_t Y(int32_t v) const { return B - Round((v - YMin) * YScale); }
  int32_t TopRow() const { return YMax != YMin ? B - Round((YMax - YMin) * YScale) : T; }
};

TChartScale ScaleFor(std::span<const int32_t> hist, int32_t width, int32_t height) {
  TChartScale s{};
  s.L = 60;
  s.R = width - 60;
  s.T = 70;
  s.B = height - 30;
  const int32_t xRange = High(hist);  // xmax - xmin with xmin = 0
  s.XScale = xRange != 0 ? (s.R - s.L) / static_cast<double>(xRange) : 0.0;
  s.YMax = 1.0;
  s.YMin = 2147483647.0;
  for (const int32_t v : hist) {
    if (v > s.YMax) s.YMax = v;
    if (v < s.YMin) s.YMin = v;
  }
  s.YScale = s.YMax != s.YMin ? (s.B - s.T) / (s.YMax - s.YMin) : 0.0;
  return s;
}

void Line(TCanvas& canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

// Dashed silver rules with their counts, at bins whose row is a multiple of
// High div 15 (every bin of a short histogram).
void DrawGridRules(std::span<const int32_t> hist, const TChartScale& s, TCanvas& canvas) {
  const int32_t high = High(hist);
  for (int32_t j = 1; j <= high; ++j) {
    const int32_t y = s.Y(hist[j]);
    if (high > 15 && y % (high / 15) != 0) continue;
    canvas.PenColor = clSilver;
    canvas.PenStyle = TPenStyle::psDash;
    Line(canvas, s.L, y, s.R, y);
    canvas.TextOut(5, y - 10, IntToStr(hist[j]));
  }
}

// Blue segments with red crosses on their start points, the bin labels and
// the origin label on top.
void DrawDataLine(std::span<const int32_t> hist, const TChartScale& s, int32_t height,
                  TBitmap& bitmap) {
  TCanvas& canvas = bitmap.Canvas();
  const int32_t high = High(hist);
  const bool labels = s.R - s.L > 10 && s.B - s.T > 20;
  const int32_t perLabel = (s.R - s.L) / 50;
  const int32_t step = perLabel != 0 ? high / perLabel : 0;
  for (int32_t i = 1; i <= high; ++i) {
    const int32_t x0 = s.X(i - 1), y0 = s.Y(hist[i - 1]);
    canvas.PenColor = clBlue;
    canvas.PenStyle = TPenStyle::psSolid;
    Line(canvas, x0, y0, s.X(i), s.Y(hist[i]));
    PlotCross(x0, y0, clRed, bitmap);
    if (labels && (step == 0 || i % step == 0)) canvas.TextOut(x0, height - 20, IntToStr(i - 1));
    canvas.TextOut(s.L, height - 20, "0");
  }
}

}  // namespace

int32_t HistWidth(std::span<const int32_t> hist) {
  const int32_t high = High(hist);
  int32_t first = 0, last = high;
  for (int32_t i = 0; i <= high - 1; ++i)
    if (hist[i + 1] != 0) {
      first = i;
      break;
    }
  for (int32_t i = high; i >= 1; --i)
    if (hist[i - 1] != 0) {
      last = i;
      break;
    }
  return last - first;
}

int32_t HistMax(int32_t from, int32_t to, std::span<const int32_t> hist) {
  constexpr int32_t kNone = -2147483647;
  if (from < 0) from = 0;
  if (to > High(hist)) to = High(hist);
  int32_t best = kNone;
  for (int32_t i = from; i <= to; ++i)
    if (hist[i] > best) best = hist[i];
  return best;
}

void PlotCross(int32_t x, int32_t y, TColor color, TBitmap& bitmap) {
  TCanvas& canvas = bitmap.Canvas();
  canvas.SetPixel(x, y, color);
  canvas.SetPixel(x - 1, y, color);
  canvas.SetPixel(x + 1, y, color);
  canvas.SetPixel(x, y - 1, color);
  canvas.SetPixel(x, y + 1, color);
}

void DrawHistogram(const std::string& title, std::span<const int32_t> hist, int32_t width,
                   int32_t height, TBitmap& bitmap) {
  TCanvas& canvas = bitmap.Canvas();

  // Clear to white; brush stays solid white so texts get an opaque box
  bitmap.SetWidth(width);
  bitmap.SetHeight(height);
  width = bitmap.Width();
  height = bitmap.Height();
  canvas.BrushStyle = TBrushStyle::bsSolid;
  canvas.BrushColor = clWhite;
  canvas.PenColor = clWhite;
  canvas.Rectangle(0, 0, width, height);

  // Axes and title
  const TChartScale s = ScaleFor(hist, width, height);
  canvas.PenColor = clBlack;
  canvas.PenStyle = TPenStyle::psSolid;
  Line(canvas, s.L, s.B, s.R, s.B);
  Line(canvas, s.L, s.T, s.L, s.B);
  canvas.FontHeight = 24;
  canvas.TextOut(5, 5, title);

  // Range texts
  canvas.PenColor = clBlue;
  canvas.FontHeight = 10;
  canvas.TextOut(5, 40, "xmax-xmin = " + IntToStr(High(hist)));
  canvas.TextOut(105, 40, "ymax-ymin = " + FloatToStr(s.YMax - s.YMin));
  canvas.TextOut(210, 40, "max = " + FloatToStr(s.YMax));

  // Grid rules, the top rule in the pen they leave (blue solid if none)
  DrawGridRules(hist, s, canvas);
  Line(canvas, s.L, s.TopRow(), s.R, s.TopRow());

  DrawDataLine(hist, s, height, bitmap);
}
