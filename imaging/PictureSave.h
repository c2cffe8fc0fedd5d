#pragma once
// Saving a shown picture as the user names it: BMP or PNG by the extension.
#include <string>

#include "platform/Raster.h"

// The name as typed, with ".png" added when its file name has no extension.
std::string PictureSaveName(const std::string& typed);

// Writes the picture as BMP for ".bmp" and PNG for ".png" (any case),
// completely or not at all. Throws EKorvellaError for an empty picture or
// another extension, EFCreateError when the file cannot be written.
void SavePictureByExtension(const TBitmap& picture, const std::string& path);
