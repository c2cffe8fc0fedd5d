#pragma once
// Focal lengths a camera has, in 35 mm terms. A value beyond them is a
// damaged EXIF entry or a typing error; a perspective model built on it
// would be nonsense that looks like a measurement.
#include <optional>
#include <string>

#include "camera/FocalLength.h"

constexpr double kMinFocal35 = 8, kMaxFocal35 = 2000;

// Why the focal length cannot be used, naming its value and where it came
// from; nothing when it lies within kMinFocal35 .. kMaxFocal35 (or there is none).
std::optional<std::string> FocalOutOfRange(const TFocalLength& focal);
