#pragma once
// Saving a picture as the user names it: PNG, BMP, TIFF or JPEG by the extension.
#include <string>

#include "platform/Raster.h"

// The name as typed, with ".png" added when its file name has no extension.
std::string PictureSaveName(const std::string& typed);

// The Qt format the name's extension (any case) asks for: "PNG", "BMP",
// "TIFF" (.tif, .tiff) or "JPEG" (.jpg, .jpeg); withoutExtension for a file
// name without one; nullptr for any other extension.
const char* PictureFormatOf(const std::string& path, const char* withoutExtension);

// The refusal of a name with an extension no picture is saved as.
std::string UnknownPictureExtensionMessage(const std::string& path);

// Writes the picture in the format of its name (withoutExtension, when not
// null, for a name without extension), completely or not at all; JPEG at
// quality 95, the other formats with exactly the picture's pixels. Throws
// EKorvellaError for an empty picture or another extension, EFCreateError
// when the file cannot be written.
void SavePictureByExtension(const TBitmap& picture, const std::string& path,
                            const char* withoutExtension = nullptr);
