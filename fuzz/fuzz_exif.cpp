// EXIF focal lengths on any file: a focal length found is a positive finite
// number of pixels, and the range check names every one it refuses; the
// setting's text gives a positive value or 0 with a note.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "camera/FocalRange.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The picture's extents as loaded, then the file.
  const int32_t width = 1 + (data[0] | data[1] << 8), height = 1 + (data[2] | data[3] << 8);
  const std::string path = WriteInputFile("exif.jpg", data + 4, size - 4);
  const std::optional<TFocalLength> focal = ExifFocalLength(path, width, height);
  std::remove(path.c_str());
  if (focal) {
    Require(focal->Source == TFocalSource::Exif, "from EXIF");
    Require(std::isfinite(focal->Pixels) && focal->Pixels > 0, "a positive finite focal length");
    const std::optional<std::string> refused = FocalOutOfRange(*focal);
    Require(refused.has_value() == !(focal->Focal35 >= kMinFocal35 && focal->Focal35 <= kMaxFocal35),
            "refused exactly outside the range");
    if (refused) Require(refused->find("EXIF") != std::string::npos, "the source named");
  }
  std::string note;
  const double setting = FocalSettingValue(TextOf(data + 4, std::min<size_t>(size - 4, 64)), note);
  Require((setting > 0 && std::isfinite(setting) && note.empty()) || (setting == 0 && !note.empty()) ||
              size == 4,
          "a value or a note");
  return 0;
}
