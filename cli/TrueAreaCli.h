#pragma once
// korvella-cli area --model perspective: the corrected total beside the
// area command's.
#include <string>

#include "json/JsonText.h"
#include "session/MeasurementSession.h"

// Tells the notes on standard error; returns the reason when there is no
// corrected total ("FILE: Perspektivisch korrigiert: ..."), else nothing.
std::string PerspectiveFault(const TPerspectiveRun& run, const std::string& path);

// Throws ECliInput with the reason when there is no corrected total; notes
// balls left out, an unused --focal-35mm, a focal length from the balls or
// at odds with them, and an uncertainty above 3 % on standard error.
void CheckPerspective(const TPerspectiveRun& run, const std::string& path, double commandLineFocal35);

// The corrected total as the area command formats its own: "#0.0000 qUNIT".
std::string CorrectedLabel(const TPerspectiveRun& run, const std::string& unit);

// Adds model, focal lengths, corrected total, tilt, distances and each
// ball's height above the surface to the JSON object.
void AddPerspectiveJson(TJson& json, const TPerspectiveRun& run, const std::string& unit);
