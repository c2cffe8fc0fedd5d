#pragma once
// Decodes a bitmap (BMP) file into a 24-bit picture. Every variant the format
// defines for still pictures is read: core, info, V2..V5 and OS/2 2.x
// headers; 1, 2, 4 and 8 bits with palette, RLE4, RLE8, 16 and 32 bits plain
// or with bit fields, 24 bits; bottom-up and top-down rows.
// Unlike a lenient reader it never invents pixels: a file that ends before its
// pixels do is refused, and pixels an RLE stream skips take palette colour 0,
// so the same file always gives the same picture.
#include <QIODevice>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/PictureMemory.h"

// Reads the whole device from its start. Throws EInvalidGraphic for anything
// that is not a complete bitmap, EOutOfMemory when the picture cannot be held
// in memory.
QImage ReadBmp(QIODevice& device);
QImage DecodeBmp(const uint8_t* data, size_t size);

// The same file read and halved on the way (2 x 2 block means, see
// HalvePicture): the picture at full size is never held, only two of its rows
// at a time (a run-length encoded one is decoded whole first). The same
// errors as ReadBmp; Width and Height are the file's extents.
struct THalvedBmp {
  QImage Half;
  int32_t Width = 0, Height = 0;
};
THalvedBmp ReadBmpHalved(QIODevice& device);

