#pragma once
// Numbers typed on the command line: written with a decimal point whatever
// the locale, so that a script means the same on every machine.
#include <cstdint>
#include <string>

// A whole number in C notation ("12", "+3"); false for anything else.
bool ReadCliInt(const std::string& text, int32_t& value);

// A finite number in C notation ("12.5", "-3", "1e3"); false for anything
// else, a decimal comma included.
bool ReadCliNumber(const std::string& text, double& value);

// Why a text is no number on the command line: for a decimal comma, the
// same number with a point; empty otherwise.
std::string DecimalCommaHint(const std::string& text);
