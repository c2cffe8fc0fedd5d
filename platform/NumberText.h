#pragma once
// Number texts as the user sees them, with the system's decimal separator.
#include <cstdint>
#include <string>

// The decimal separator of the user's locale ('.' or ','); tests may set it.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

std::string IntToStr(int64_t value);
// General format, up to 15 significant digits, no trailing zeros (5.0 -> "5").
std::string FloatToStr(double value);
// Patterns of '#', '0' and one '.', such as "#0.0000"; halves round away from zero.
std::string FormatFloat(const std::string& pattern, double value);
// Throws EConvertError "'%s' ist kein gültiger Gleitkommawert".
double StrToFloat(const std::string& text);
bool TryStrToFloat(const std::string& text, double& value);
