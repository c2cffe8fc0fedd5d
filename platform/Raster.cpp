#include "platform/Raster.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "platform/AtomicFile.h"
#include "platform/Errors.h"
#include "platform/FilePath.h"

namespace {

QColor ToQColor(TColor c) { return QColor(c.R, c.G, c.B); }

QImage AllocateImage(int width, int height, QImage::Format format) {
  if (width <= 0 || height <= 0) return QImage();
  QImage image(width, height, format);
  if (image.isNull()) throw EOutOfMemory();
  return image;
}

// The surface's font: fixed face, no antialiasing, so that text pixels take
// exactly the font colour and results do not depend on the screen.
QFont CanvasFont(int height) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(std::max(1, height));
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

bool Paintable(QImage::Format format) {
  return format != QImage::Format_Indexed8 && format != QImage::Format_Mono &&
         format != QImage::Format_MonoLSB && format != QImage::Format_Invalid;
}

// A painter with pixel-exact, GDI-like settings: no antialiasing, one-pixel
// cosmetic pen that leaves out the end pixel of a line.
class TSurfacePainter : public QPainter {
 public:
  explicit TSurfacePainter(QImage& image) : QPainter(&image) {
    setRenderHint(QPainter::Antialiasing, false);
    setRenderHint(QPainter::TextAntialiasing, false);
  }
  void UsePen(const TCanvas& canvas) {
    QColor colour = ToQColor(canvas.PenColor);
    colour.setAlpha(canvas.PenOpacity);
    QPen pen(colour);
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setStyle(canvas.PenStyle == TPenStyle::psDash ? Qt::DashLine : Qt::SolidLine);
    setPen(pen);
  }
  void UseBrush(const TCanvas& canvas) {
    if (canvas.BrushStyle == TBrushStyle::bsSolid) {
      QColor colour = ToQColor(canvas.BrushColor);
      colour.setAlpha(canvas.BrushOpacity);
      setBrush(colour);
    } else
      setBrush(Qt::NoBrush);
  }
};

}  // namespace

QImage::Format QtFormatOf(TPixelFormat format) {
  return format == TPixelFormat::pf32bit ? QImage::Format_RGB32 : QImage::Format_BGR888;
}

TBitmap::TBitmap() : FCanvas(*this) {}

void TBitmap::SetWidth(int width) { SetSize(width, FHeight); }
void TBitmap::SetHeight(int height) { SetSize(FWidth, height); }

void TBitmap::SetSize(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == FWidth && height == FHeight) return;
  QImage resized = AllocateImage(width, height, FFormat);
  if (!resized.isNull()) {
    resized.fill(Qt::black);
    if (!FImage.isNull()) {
      QPainter p(&resized);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, FImage);
    }
  }
  FImage = std::move(resized);
  FWidth = width;
  FHeight = height;
}

TPixelFormat TBitmap::PixelFormat() const {
  if (FFormat == QImage::Format_BGR888) return TPixelFormat::pf24bit;
  if (FFormat == QImage::Format_RGB32) return TPixelFormat::pf32bit;
  return TPixelFormat::pfOther;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  const QImage::Format target = QtFormatOf(format);
  if (FFormat == target) return;
  if (!FImage.isNull()) {
    QImage converted = FImage.convertToFormat(target);
    if (converted.isNull()) throw EOutOfMemory();
    FImage = std::move(converted);
  }
  FFormat = target;
}

void TBitmap::Assign(const QImage& image) {
  FImage = image;
  FWidth = image.width();
  FHeight = image.height();
  FFormat = image.isNull() ? QImage::Format_BGR888 : image.format();
}

void TBitmap::SaveToFile(const std::string& path) const {
  QImage toSave = FImage;
  if (toSave.isNull()) {
    // A bitmap file needs at least one pixel; an empty picture saves as 1 x 1.
    toSave = QImage(1, 1, QImage::Format_BGR888);
    toSave.fill(Qt::black);
  }
  // Created by the name's bytes, which need not be UTF-8.
  WriteFileAtomically(path, [&](QIODevice& file) { return toSave.save(&file, "BMP"); });
}

// --- TCanvas ---------------------------------------------------------------

namespace {
QImage* PaintTarget(TBitmap& bitmap) {
  if (bitmap.Empty()) return nullptr;
  if (!Paintable(bitmap.Image().format())) bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  return &bitmap.Image();
}
}  // namespace

void TCanvas::TextOut(int x, int y, const std::string& text) {
  QImage* image = PaintTarget(FOwner);
  if (!image) return;
  TSurfacePainter p(*image);
  const QFont font = CanvasFont(FontHeight);
  p.setFont(font);
  const QFontMetrics metrics(font);
  const QString qtext = QString::fromStdString(text);
  if (BrushStyle == TBrushStyle::bsSolid)
    p.fillRect(QRect(x, y, metrics.horizontalAdvance(qtext), metrics.height()),
               ToQColor(BrushColor));
  p.setPen(ToQColor(FontColor));
  p.drawText(x, y + metrics.ascent(), qtext);
}

int TCanvas::TextWidth(const std::string& text) const {
  return QFontMetrics(CanvasFont(FontHeight)).horizontalAdvance(QString::fromStdString(text));
}

int TCanvas::TextHeight(const std::string&) const {
  return QFontMetrics(CanvasFont(FontHeight)).height();
}

void TCanvas::MoveTo(int x, int y) {
  FPenX = x;
  FPenY = y;
}

void TCanvas::LineTo(int x, int y) {
  if (QImage* image = PaintTarget(FOwner)) {
    TSurfacePainter p(*image);
    p.UsePen(*this);
    p.drawLine(FPenX, FPenY, x, y);
  }
  FPenX = x;
  FPenY = y;
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  QImage* image = PaintTarget(FOwner);
  if (!image || x2 <= x1 || y2 <= y1) return;
  TSurfacePainter p(*image);
  if (BrushStyle == TBrushStyle::bsSolid)
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), ToQColor(BrushColor));
  p.UsePen(*this);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void TCanvas::FrameRect(int x1, int y1, int x2, int y2) {
  for (int x = x1; x < x2; ++x) {
    SetPixel(x, y1, BrushColor);
    SetPixel(x, y2 - 1, BrushColor);
  }
  for (int y = y1; y < y2; ++y) {
    SetPixel(x1, y, BrushColor);
    SetPixel(x2 - 1, y, BrushColor);
  }
}

void TCanvas::Polygon(const int32_t* xy, int pointCount) {
  QImage* image = PaintTarget(FOwner);
  if (!image || pointCount <= 0) return;
  QPolygon polygon(pointCount);
  for (int i = 0; i < pointCount; ++i) polygon.setPoint(i, xy[2 * i], xy[2 * i + 1]);
  TSurfacePainter p(*image);
  p.UsePen(*this);
  p.UseBrush(*this);
  p.drawPolygon(polygon, Qt::OddEvenFill);
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  if (x < 0 || y < 0 || x >= FOwner.Width() || y >= FOwner.Height()) return;
  if (FOwner.PixelFormat() == TPixelFormat::pf24bit) {
    uint8_t* p = FOwner.ScanLine(y) + 3 * x;
    p[0] = color.B;
    p[1] = color.G;
    p[2] = color.R;
    return;
  }
  QImage* image = PaintTarget(FOwner);
  image->setPixelColor(x, y, ToQColor(color));
}

TColor TCanvas::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= FOwner.Width() || y >= FOwner.Height()) return clBlack;
  const QColor c = FOwner.Image().pixelColor(x, y);
  return TColor{static_cast<uint8_t>(c.red()), static_cast<uint8_t>(c.green()),
                static_cast<uint8_t>(c.blue())};
}

void CopyCanvasSettings(const TCanvas& from, TCanvas& to) {
  to.PenColor = from.PenColor;
  to.PenStyle = from.PenStyle;
  to.BrushColor = from.BrushColor;
  to.BrushStyle = from.BrushStyle;
  to.FontColor = from.FontColor;
  to.FontHeight = from.FontHeight;
}
