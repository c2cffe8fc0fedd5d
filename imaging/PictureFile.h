#pragma once
// Opening a picture file and halving the opened picture.
#include <string>

#include "platform/Errors.h"
#include "platform/Raster.h"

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
