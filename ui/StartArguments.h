#pragma once
// What the window program's arguments ask for, read before any window opens
// (Qt's own options are taken out by the application first).
#include <string>
#include <vector>

struct TStartRequest {
  enum TKind { Open, Help, Version } Kind = Open;
  std::string Picture;  // opened at start; empty: none
};

// --help/-h and --version before a "--"; else the first name (after "--"
// any name, "-h" too).
TStartRequest ReadStartArguments(const std::vector<std::string>& args);

// The window program's usage, for --help.
std::string StartHelpText();
