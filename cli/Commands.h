#pragma once
// The two commands of korvella-cli. Each returns the text for standard output
// and throws ECliInput for input it cannot work with.
#include <string>

#include "cli/Options.h"

std::string RunDetectCommand(const TDetectOptions& options);
std::string RunAreaCommand(const TAreaOptions& options);
