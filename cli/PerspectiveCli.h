#pragma once
// korvella-cli area --model perspective: the corrected total beside the
// area command's.
#include <string>

#include "cli/Json.h"
#include "perspective/PerspectiveRun.h"

// Throws ECliInput with the reason when there is no corrected total; notes
// balls left out and an unused --focal-35mm on standard error.
void CheckPerspective(const TPerspectiveRun& run, const std::string& path, double commandLineFocal35);

// The corrected total as the area command formats its own: "#0.0000 qUNIT".
std::string CorrectedLabel(const TPerspectiveRun& run, const std::string& unit);

// Keys model, focal lengths, corrected total, tilt, distances and each
// ball's height above the surface, inside the JSON object being written.
void WritePerspectiveJson(TJsonWriter& json, const TPerspectiveRun& run, const std::string& unit);
