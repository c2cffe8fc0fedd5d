#include "imaging/PictureFile.h"

#include <QFile>

#include "imaging/BmpReader.h"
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
    uint8_t* out = half.scanLine(y);
    for (int i = 0; i < 3 * halfW; i += 3) {
      const int j = 2 * i;  // byte of the block's left pixel
      out[i] = static_cast<uint8_t>((top[j] + top[j + 3] + bottom[j] + bottom[j + 3]) >> 2);
      out[i + 1] = static_cast<uint8_t>((top[j + 1] + top[j + 4] + bottom[j + 1] + bottom[j + 4]) >> 2);
      out[i + 2] = static_cast<uint8_t>((top[j + 2] + top[j + 5] + bottom[j + 2] + bottom[j + 5]) >> 2);
    }
  }
  bitmap.Assign(half);
  // An empty result keeps its extents (W div 2 wide, H div 2 high).
  if (half.isNull()) bitmap.SetSize(halfW, halfH);
}
