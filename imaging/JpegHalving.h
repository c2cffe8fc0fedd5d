#pragma once
// A JPEG file decoded straight into its halved picture: the decoder's rows
// are averaged in pairs as they come, as the bitmap reader does, so the
// picture at full size is never held. The pixels are those the whole decode
// gives, halved.
#include <cstdint>
#include <string>

#include "platform/Raster.h"

// True when the file is a JPEG and was read so; width and height get its
// extents. False, the bitmap untouched, for any other file and for a JPEG
// that needs the whole decode: one its orientation tag turns, one in CMYK,
// one too large for the memory, or one the decoder warns about (damaged);
// the whole decode then reads it or tells why not, as always.
bool LoadHalvedJpeg(const std::string& path, TBitmap& bitmap, int32_t& width, int32_t& height);
