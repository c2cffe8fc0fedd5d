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

// The "FocalLength35mm" setting's text as a focal length: its value when it
// is a number above 0; else 0, and a note for a text that is there but no
// usable number ("30 mm", nan, inf, -5, 1e309) instead of ignoring it.
double FocalSettingValue(const std::optional<std::string>& text, std::string& note);
