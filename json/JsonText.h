#pragma once
// JSON documents of the command line and the measurement files: built and
// read with nlohmann-json (members keep the order they were added in), and
// written as compact text whose doubles keep 17 significant digits, so that
// every number reads back to the very same double and the text does not
// depend on the C locale.
#include <nlohmann/json.hpp>
#include <string>

using TJson = nlohmann::ordered_json;

// Bytes of a string that start no UTF-8 character: replaced by U+FFFD as the
// library does (measurement files, which the library reads back), or kept as
// "\udcXX" escapes (the command line's outputs, whose file names must
// round-trip, as Python's surrogateescape reads them).
enum class TStrayBytes { Replace, Escape };

// One line of compact JSON without the line break; NaN and infinities are null.
std::string JsonText(const TJson& value, TStrayBytes stray = TStrayBytes::Replace);

// "%.17g" without the locale: enough digits to read the same double back.
std::string Double17(double value);
