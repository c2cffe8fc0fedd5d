#pragma once
// Opening a picture file of any format the program reads: bitmaps through our
// own decoder, PNG, JPEG, TIFF and WebP through Qt's image readers.
#include <cstdint>
#include <string>

#include "platform/Errors.h"
#include "platform/Raster.h"

// A picture in a format we recognise but cannot read; the text names the
// format and the reason.
class EPictureFormatError : public EKorvellaError {
 public:
  using EKorvellaError::EKorvellaError;
};

// Loads a picture file as a 24-bit picture. The format is taken from the
// file's first bytes, never from its name. A bitmap, and any file with no
// picture signature we know, goes through LoadBitmapFile with its errors
// ("Bitmap ist ungültig" for a file that is no picture at all). PNG, JPEG,
// TIFF and WebP are turned upright by their orientation tag; grey, palette,
// 16-bit and alpha pictures become 24 bits, alpha dropped and colours kept as
// for a bitmap with alpha. Throws EPictureFormatError for a recognised format
// that cannot be read (unsupported, reader missing, damaged file),
// EOutOfMemory for a picture that does not fit in memory. The bitmap changes
// only on success; its canvas settings stay.
void LoadPictureFile(const std::string& path, TBitmap& bitmap);

// LoadPictureFile and HalveBitmap together; width and height get the file's
// extents. A bitmap is halved as it is read, so its picture at full size is
// never held. The same errors; the bitmap changes only on success.
void LoadHalvedPictureFile(const std::string& path, TBitmap& bitmap, int32_t& width, int32_t& height);
