#include "ui/Diagnostics.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/NumberText.h"
#include "ui/PictureCopy.h"

namespace {

constexpr int kCountX = 200, kCountY = 1;
constexpr int kByteX = 200, kByteY = 30;

// What one text written at (200, 30) does to a 32-bit picture: the pixels it
// sets, as runs along rows, with their values. The text's box is opaque and
// its glyphs are drawn without antialiasing, so what a text leaves does not
// depend on what lay below it, and replaying the stamp equals drawing it.
struct TTextStamp {
  struct TRun {
    int Y = 0, X = 0, Length = 0;
    size_t First = 0;  // index of the run's first value in Pixels
  };
  std::vector<TRun> Runs;
  std::vector<uint32_t> Pixels;
};

TBitmap& FilledScratch(TBitmap& scratch, int width, int height, QRgb fill) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(fill);
  scratch.Assign(image);
  return scratch;
}

// Draws the text on two scratch pictures of opposite content, clipped like the
// picture itself; a pixel that ends equal on both was set by the text.
TTextStamp MakeStamp(const TBitmap& picture, int scratchWidth, int scratchHeight,
                     const std::string& text) {
  TBitmap dark, light;
  FilledScratch(dark, scratchWidth, scratchHeight, 0xFF000000u);
  FilledScratch(light, scratchWidth, scratchHeight, 0xFFFFFFFFu);
  for (TBitmap* scratch : {&dark, &light}) {
    CopyCanvasSettings(picture.Canvas(), scratch->Canvas());
    scratch->Canvas().TextOut(kByteX, kByteY, text);
  }

  TTextStamp stamp;
  for (int y = 0; y < scratchHeight; ++y) {
    const auto* a = reinterpret_cast<const uint32_t*>(dark.ScanLine(y));
    const auto* b = reinterpret_cast<const uint32_t*>(light.ScanLine(y));
    for (int x = 0; x < scratchWidth; ++x) {
      if (a[x] != b[x]) continue;
      const bool extends = !stamp.Runs.empty() && stamp.Runs.back().Y == y &&
                           stamp.Runs.back().X + stamp.Runs.back().Length == x;
      if (!extends) stamp.Runs.push_back({y, x, 0, stamp.Pixels.size()});
      stamp.Runs.back().Length++;
      stamp.Pixels.push_back(a[x]);
    }
  }
  return stamp;
}

void ApplyStamp(const TTextStamp& stamp, uint8_t* rows, ptrdiff_t stride) {
  for (const TTextStamp::TRun& run : stamp.Runs)
    std::memcpy(rows + run.Y * stride + 4 * static_cast<ptrdiff_t>(run.X), &stamp.Pixels[run.First],
                4 * static_cast<size_t>(run.Length));
}

}  // namespace

std::vector<std::string> ShowPolygon(const std::vector<TPoint>& polyPoints, TBitmap& picture) {
  // Vertex list for the memo
  std::vector<std::string> lines;
  lines.reserve(polyPoints.size());
  for (const TPoint& p : polyPoints) lines.push_back(IntToStr(p.X) + " " + IntToStr(p.Y));

  // Polygon through every stored vertex
  TCanvas& canvas = picture.Canvas();
  canvas.BrushColor = clRed;
  canvas.PenColor = clBlue;
  std::vector<int32_t> xy;
  xy.reserve(2 * polyPoints.size());
  for (const TPoint& p : polyPoints) {
    xy.push_back(p.X);
    xy.push_back(p.Y);
  }
  canvas.Polygon(xy.data(), static_cast<int>(polyPoints.size()));

  // Marker text on the red brush
  canvas.FontColor = clYellow;
  canvas.TextOut(kCountX, kCountY, "TEST123456789");
  return lines;
}

namespace {
// Counted through the image planes' pixel references, x outer, y inner; the
// planes are released before the picture is drawn on and converted.
int64_t CountBlack(TBitmap& picture, TRunObserver& observer) {
  const CVisionKernel kernel = CVisionKernel::CreateFromBitmap(picture, 'r');
  int64_t count = 0;
  for (int32_t x = 0; x < kernel.Width; ++x) {
    for (int32_t y = 0; y < kernel.Height; ++y) {
      const uint8_t* p = kernel.PixelAt(x, y);
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++count;
    }
    observer.Tick(kernel.Height);
  }
  return count;
}
}  // namespace

int64_t CountBlackPixels(TBitmap& picture) {
  TSilentObserver silent;
  return CountBlackPixels(picture, silent);
}

int64_t CountBlackPixels(TBitmap& picture, TRunObserver& observer) {
  // Count (converts the picture to 24 bits)
  const int64_t count = CountBlack(picture, observer);

  // Count text, on whatever brush the canvas has
  picture.Canvas().FontColor = clYellow;
  picture.Canvas().TextOut(kCountX, kCountY, IntToStr(count));

  // Byte texts on the 32-bit picture
  picture.SetPixelFormat(TPixelFormat::pf32bit);
  DrawByteTexts(picture, observer);
  return count;
}

void DrawByteTexts(TBitmap& picture) {
  TSilentObserver silent;
  DrawByteTexts(picture, silent);
}

void DrawByteTexts(TBitmap& picture, TRunObserver& observer) {
  picture.SetPixelFormat(TPixelFormat::pf32bit);
  picture.Canvas().FontColor = clYellow;
  const int width = picture.Width(), height = picture.Height();
  if (picture.Empty()) return;

  // Scratch area: the picture's own clipping near the texts, and room enough
  // beyond their boxes for any overhang of the glyphs
  const TCanvas& canvas = picture.Canvas();
  const int margin = 2 * (canvas.TextWidth("888") + canvas.TextHeight("888")) + 16;
  const int scratchWidth = std::min(width, kByteX + margin);
  const int scratchHeight = std::min(height, kByteY + margin);

  // Replay: each byte read, then its text's stamp laid over the picture
  std::array<std::optional<TTextStamp>, 256> stamps;
  uint8_t* rows = picture.ScanLine(0);
  const ptrdiff_t stride = picture.BytesPerLine();
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rows + y * stride;
    for (int k = 0; k < width; ++k) {
      const uint8_t value = row[3 * static_cast<ptrdiff_t>(k)];
      std::optional<TTextStamp>& stamp = stamps[value];
      if (!stamp) stamp = MakeStamp(picture, scratchWidth, scratchHeight, IntToStr(value));
      ApplyStamp(*stamp, rows, stride);
    }
    observer.Tick(width);
  }
}
