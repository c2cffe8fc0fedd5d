#pragma once
// Where the camera's focal length comes from: the command line, else the
// photo's EXIF data, else the setting "FocalLength35mm" of section "Camera".
#include <cstdint>
#include <optional>
#include <string>

#include "camera/Camera.h"

enum class TFocalSource { None, Exif, Settings, CommandLine, Balls };

struct TFocalLength {
  TFocalSource Source = TFocalSource::None;
  double Focal35 = 0;  // mm in 35 mm terms (by the diagonal)
  double Pixels = 0;   // F in pixels of the picture as loaded

  // The picture's camera; F = 0 without a focal length.
  TCamera CameraFor(int32_t origWidth, int32_t origHeight) const;
};

// A focal length of F pixels estimated from the balls.
TFocalLength BallFocalLength(double pixels, int32_t origWidth, int32_t origHeight);

// The EXIF focal length of a picture file (JPEG, TIFF and the like): the
// 35 mm equivalent, or the focal length with the sensor's resolution
// (FocalPlaneXResolution, scaled from the EXIF pixel size to the picture's).
// None for a file without EXIF data or without those entries.
std::optional<TFocalLength> ExifFocalLength(const std::string& path, int32_t origWidth, int32_t origHeight);

// The first of: the command line's value, the file's EXIF data (exif, as
// ExifFocalLength read it), the setting's value (none: 0 or less).
TFocalLength ChooseFocalLength(const std::optional<TFocalLength>& exif, int32_t origWidth, int32_t origHeight,
                               double settingFocal35, double commandLineFocal35);
// ChooseFocalLength with the file's EXIF data read now.
TFocalLength ResolveFocalLength(const std::string& path, int32_t origWidth, int32_t origHeight,
                                double settingFocal35, double commandLineFocal35);
