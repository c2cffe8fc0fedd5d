#pragma once
// The commands of korvella-cli. They throw ECliInput for input they cannot
// work with.
#include <string>

#include "cli/Options.h"
#include "settings/Settings.h"

// Writes its results to standard output (and errors of single pictures of
// many to standard error) as they come; returns the exit code.
int RunDetectCommand(const TDetectOptions& options);
// The polygon's area, or the saved measurements' areas; writes to standard
// output and returns the exit code. The settings are read once, before any
// picture runs, so that no worker touches the settings file.
int RunAreaCommand(const TAreaOptions& options, const TSettings& settings);
// The text of one picture's polygon area for standard output.
std::string AreaOfPolygon(const TAreaOptions& options, const TSettings& settings);
