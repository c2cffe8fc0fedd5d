#include "cli/CliNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>

bool ReadCliInt(const std::string& text, int32_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  const auto result = std::from_chars(first, last, value);
  return first != last && result.ec == std::errc() && result.ptr == last;
}

bool ReadCliNumber(const std::string& text, double& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
  // Letters alone (inf, nan) are no number a user means.
  if (first == last || std::any_of(first, last, [](char c) { return c == 'i' || c == 'I' || c == 'n' || c == 'N'; }))
    return false;
  double parsed = 0;
  const auto result = std::from_chars(first, last, parsed, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

std::string DecimalCommaHint(const std::string& text) {
  if (std::count(text.begin(), text.end(), ',') != 1) return {};
  std::string pointed = text;
  std::replace(pointed.begin(), pointed.end(), ',', '.');
  double value = 0;
  if (!ReadCliNumber(pointed, value)) return {};
  return " (Zahlen mit Dezimalpunkt schreiben: '" + pointed + "' statt '" + text + "')";
}
