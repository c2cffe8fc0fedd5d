#pragma once
// Opening a picture file and halving the opened picture.
#include <cstdint>
#include <string>

#include "platform/Errors.h"
#include "platform/Raster.h"

class QFile;
class QImage;

// A file that does not exist or cannot be read.
class EFOpenError : public EKorvellaError {
 public:
  explicit EFOpenError(const std::string& path, bool missing = false)
      : EKorvellaError(missing ? "Datei " + path + " nicht gefunden"
                               : "Datei " + path + " kann nicht geöffnet werden") {}
};

// Loads a bitmap file (first two bytes "BM", any pixel depth) as a 24-bit
// picture. Throws EFOpenError for a missing or unreadable file,
// EInvalidGraphic ("Bitmap ist ungültig") for a directory or a file that is
// not a complete bitmap, EOutOfMemory for a picture that does not fit in
// memory. The bitmap changes only on success; its canvas settings stay.
void LoadBitmapFile(const std::string& path, TBitmap& bitmap);

// Halves the picture in place with the 2 x 2 block mean, (sum of four) >> 2 per
// channel; an odd last row or column takes part in no block. The result is 24
// bits per pixel. Throws EOutOfMemory.
void HalveBitmap(TBitmap& bitmap);

// LoadBitmapFile and HalveBitmap in one pass over the file, without the
// picture at full size in memory; width and height get the file's extents.
void LoadHalvedBitmapFile(const std::string& path, TBitmap& bitmap, int32_t& width, int32_t& height);

// The halved picture of a width x height one into the bitmap; an empty
// result keeps its extents (width div 2 wide, height div 2 high).
void AssignHalved(TBitmap& bitmap, const QImage& half, int32_t width, int32_t height);

// Opens the bitmap file by its name's bytes, with LoadBitmapFile's errors.
void OpenBitmapFile(const std::string& path, QFile& file);
