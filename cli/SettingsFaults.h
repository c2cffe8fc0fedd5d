#pragma once
// Settings numbers that could not be read: the command line stops with
// exit code 1 when a command needs the value, and notes it otherwise, so
// that no area is computed with a default that stands in for it silently.
#include <string>

#include "session/MeasurementSession.h"
#include "settings/Settings.h"

struct TAreaOptions;

// Before the area command starts: the diameter is needed unless --diameter
// gives every ball's, or saved measurements carry them; the focal length is
// noted when the command does not correct perspective. Throws ECliInput.
void CheckAreaSettings(const TAreaOptions& options, const TSettings& settings);

// After a picture's perspective run: a focal length that came neither from
// the command line nor from the picture would have been the setting's.
// Throws ECliInput naming the picture.
void CheckFocalSetting(const TPerspectiveRun& run, const TSettings& settings, const std::string& path);
