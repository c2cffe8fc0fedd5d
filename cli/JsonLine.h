#pragma once
// The command line's JSON outputs, one object a line.
#include <string>

#include "json/JsonText.h"

// What an output object is, named in its "format" field.
inline constexpr const char* kDetectFormat = "korvella-detect";
inline constexpr const char* kAreaFormat = "korvella-area";
inline constexpr const char* kRemeasureFormat = "korvella-area-measurement";
inline constexpr const char* kRegionsFormat = "korvella-regions";
inline constexpr const char* kErrorFormat = "korvella-error";
// The fields' revision, in each object's "version"; raised when a field
// changes its meaning (new fields keep it).
inline constexpr int kOutputVersion = 1;

// The object with "format" and "version" added after its own fields, as one
// line of JSON with its line break; stray bytes of names as "\udcXX".
std::string JsonLine(TJson object, const char* format);
