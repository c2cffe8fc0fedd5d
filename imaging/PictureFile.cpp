#include "imaging/PictureFile.h"

#include <QFile>

#include "imaging/BmpReader.h"
#include "imaging/HalveRows.h"
#include "platform/FilePath.h"

void LoadBitmapFile(const std::string& path, TBitmap& bitmap) {
  // By the name's bytes, which need not be UTF-8.
  QFile file;
  switch (OpenRegularFile(path, file)) {
    case TOpenResult::Missing:
      throw EFOpenError(path, true);
    case TOpenResult::NotRegular:  // a folder, a pipe or a device is no bitmap file
      throw EInvalidGraphic();
    case TOpenResult::Failed:
      throw EFOpenError(path);
    case TOpenResult::Opened:
      break;
  }
  bitmap.Assign(ReadBmp(file));
}

void HalveBitmap(TBitmap& bitmap) {
  const int w = bitmap.Width(), h = bitmap.Height();
  const int halfW = w / 2, halfH = h / 2;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  // Block (x, y) reads only rows 2y and 2y + 1 of the source, so the halved
  // picture is built beside it instead of from a copy of every pixel.
  QImage half = NewPicture(halfW, halfH);
  for (int y = 0; y < halfH; ++y) {
    const uint8_t* top = bitmap.ScanLine(2 * y);
    const uint8_t* bottom = bitmap.ScanLine(2 * y + 1);
    HalveRows(top, bottom, halfW, half.scanLine(y));
  }
  bitmap.Assign(half);
  // An empty result keeps its extents (W div 2 wide, H div 2 high).
  if (half.isNull()) bitmap.SetSize(halfW, halfH);
}
