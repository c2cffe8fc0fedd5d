#pragma once
// The commands of korvella-cli. They throw ECliInput for input they cannot
// work with.
#include <string>

#include "cli/Options.h"

// Writes its results to standard output (and errors of single pictures of
// many to standard error) as they come; returns the exit code.
int RunDetectCommand(const TDetectOptions& options);
// Returns the text for standard output.
std::string RunAreaCommand(const TAreaOptions& options);
