#include "imaging/PictureFile.h"

#include <QFile>

#include "imaging/BmpReader.h"
#include "imaging/HalveRows.h"
#include "platform/FilePath.h"

void OpenBitmapFile(const std::string& path, QFile& file) {
  // By the name's bytes, which need not be UTF-8.
  switch (OpenRegularFile(path, file)) {
    case TOpenResult::Missing:
      throw EFOpenError(path, true);
    case TOpenResult::NotRegular:  // a folder, a pipe or a device is no bitmap file
      throw EInvalidGraphic(FileKindText(path).empty() ? "keine gewöhnliche Datei"
                                                       : "das ist " + FileKindText(path) + ", keine Bilddatei");
    case TOpenResult::Failed:
      throw EFOpenError(path);
    case TOpenResult::Opened:
      break;
  }
}

void LoadBitmapFile(const std::string& path, TBitmap& bitmap) {
  QFile file;
  OpenBitmapFile(path, file);
  bitmap.Assign(ReadBmp(file));
}

void AssignHalved(TBitmap& bitmap, const QImage& half, int32_t width, int32_t height) {
  bitmap.Assign(half);
  if (half.isNull()) bitmap.SetSize(width / 2, height / 2);
}

void HalveBitmap(TBitmap& bitmap) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  AssignHalved(bitmap, HalvePicture(bitmap.Image()), w, h);
}

void LoadHalvedBitmapFile(const std::string& path, TBitmap& bitmap, int32_t& width, int32_t& height) {
  QFile file;
  OpenBitmapFile(path, file);
  const THalvedBmp read = ReadBmpHalved(file);
  AssignHalved(bitmap, read.Half, read.Width, read.Height);
  width = read.Width;
  height = read.Height;
}
