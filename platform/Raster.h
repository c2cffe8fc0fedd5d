#pragma once
// A device-independent bitmap and its drawing surface, on top of QImage and
// QPainter. At 24 bits per pixel the rows are exactly the blue-green-red byte
// layout the pixel algorithms walk (QImage::Format_BGR888, rows from the top).
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>

struct TColor {
  uint8_t R = 0, G = 0, B = 0;
  friend bool operator==(const TColor&, const TColor&) = default;
};

inline constexpr TColor clWhite{255, 255, 255};
inline constexpr TColor clBlack{0, 0, 0};
inline constexpr TColor clRed{255, 0, 0};
inline constexpr TColor clLime{0, 255, 0};
inline constexpr TColor clBlue{0, 0, 255};
inline constexpr TColor clYellow{255, 255, 0};
inline constexpr TColor clTeal{0, 128, 128};
inline constexpr TColor clGray{128, 128, 128};
inline constexpr TColor clSilver{192, 192, 192};

enum class TPixelFormat { pf24bit, pf32bit, pfOther };
enum class TPenStyle { psSolid, psDash };
enum class TBrushStyle { bsSolid, bsClear };

class TBitmap;

// Pen, brush and font settings persist on the canvas from call to call, and
// across loading a new picture into the same bitmap.
class TCanvas {
 public:
  explicit TCanvas(TBitmap& owner) : FOwner(owner) {}

  TColor PenColor = clBlack;
  TPenStyle PenStyle = TPenStyle::psSolid;
  TColor BrushColor = clWhite;
  TBrushStyle BrushStyle = TBrushStyle::bsSolid;
  TColor FontColor = clBlack;
  int FontHeight = 11;  // character height in pixels
  // Below 255 the pen's lines and the brush's polygon fills are blended over
  // the pixels beneath them (0 leaves them as they are); 255 paints the
  // colours as they are. A setting of this canvas alone: copies of the
  // picture for other commands draw opaque.
  uint8_t PenOpacity = 255;
  uint8_t BrushOpacity = 255;

  // Top-left corner of the text at (x, y); the text's box is filled with the
  // brush colour while the brush is solid.
  void TextOut(int x, int y, const std::string& text);
  // Size in pixels the text occupies with the current font.
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;

  void MoveTo(int x, int y);
  // Line from the pen position to (x, y), end pixel excluded; the pen moves on.
  void LineTo(int x, int y);
  // Filled with the brush, outlined with the pen; right and bottom exclusive.
  void Rectangle(int x1, int y1, int x2, int y2);
  // One-pixel frame in the brush colour; right and bottom exclusive.
  void FrameRect(int x1, int y1, int x2, int y2);
  // Closed polygon: outline with the pen, interior with the brush (alternate rule).
  void Polygon(const int32_t* xy, int pointCount);

  // Single pixels; outside the bitmap a set is ignored and a get gives black.
  void SetPixel(int x, int y, TColor color);
  TColor GetPixel(int x, int y) const;

 private:
  TBitmap& FOwner;
  int FPenX = 0, FPenY = 0;
};

// Pen, brush and font of one canvas onto another, as if drawn with it.
void CopyCanvasSettings(const TCanvas& from, TCanvas& to);

class TBitmap {
 public:
  TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // Keep the overlapping pixels; new ones are black. Throws EOutOfMemory.
  void SetWidth(int width);
  void SetHeight(int height);
  void SetSize(int width, int height);

  TPixelFormat PixelFormat() const;
  // Converts the pixels in place, keeping their colours.
  void SetPixelFormat(TPixelFormat format);

  uint8_t* ScanLine(int y) { return FImage.scanLine(y); }
  const uint8_t* ScanLine(int y) const { return FImage.constScanLine(y); }
  int BytesPerLine() const { return static_cast<int>(FImage.bytesPerLine()); }

  TCanvas& Canvas() { return FCanvas; }
  const TCanvas& Canvas() const { return FCanvas; }

  // Takes another picture's pixels (any format); the canvas settings stay.
  void Assign(const QImage& image);
  const QImage& Image() const { return FImage; }
  QImage& Image() { return FImage; }

  // Bitmap file format whatever the name's extension; throws EFCreateError.
  void SaveToFile(const std::string& path) const;

 private:
  QImage FImage;
  int FWidth = 0, FHeight = 0;
  QImage::Format FFormat = QImage::Format_BGR888;
  TCanvas FCanvas;
};

QImage::Format QtFormatOf(TPixelFormat format);
