#pragma once
// korvella-cli regions: every region of a pixel class in each picture,
// measured as a clicked polygon is.
#include "cli/RegionsOptions.h"
#include "settings/Settings.h"

// Writes one line (text), JSON line or CSV row per region to standard output
// and the table, pictures in the order given; returns the exit code. The
// settings give the default diameter, the unit and the focal length.
int RunRegionsCommand(const TRegionsOptions& options, const TSettings& settings);
