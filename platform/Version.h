#pragma once
// The program's version for --version and the JSON outputs.
#include <string>

// "0.1", with "+COMMIT" when built from a git checkout ("0.1+7d9bfa5").
std::string ProgramVersion();
