// Number texts on any input, with either decimal separator: reading never
// crashes and agrees with itself, every finite number's texts read back.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  SetDecimalSeparator(data[0] % 2 ? ',' : '.');
  double raw = 0;
  std::memcpy(&raw, data + 1, sizeof raw);
  const std::string text = TextOf(data + 9, size - 9);

  // A text: TryStrToFloat and StrToFloat agree; a number's text is stable.
  double value = 0;
  const bool parsed = TryStrToFloat(text, value);
  try {
    const double thrown = StrToFloat(text);
    Require(parsed && (thrown == value || (std::isnan(thrown) && std::isnan(value))), "StrToFloat agrees");
  } catch (const EConvertError&) {
    Require(!parsed, "StrToFloat refuses what TryStrToFloat refuses");
  }
  if (parsed && std::isfinite(value)) {
    const std::string shown = FloatToStr(value);
    double again = 0;
    Require(TryStrToFloat(shown, again) && FloatToStr(again) == shown, "FloatToStr reads back: " + shown);
  }

  // Raw doubles through every writer, patterns from the text.
  if (std::isfinite(raw)) {
    double back = 0;
    // Fifteen digits round the largest doubles (from 1.797693134862315e308)
    // up past the largest double, which no text can then give back.
    Require(TryStrToFloat(FloatToStr(raw), back) || std::fabs(raw) > 1.797693134862315e308,
            "FloatToStr of a finite number reads");
    const std::string pattern = text.substr(0, 12);
    if (!pattern.empty() && pattern.find_first_not_of("#0.") == std::string::npos &&
        std::count(pattern.begin(), pattern.end(), '.') <= 1 && std::fabs(raw) < 1e18) {
      const std::string formatted = FormatFloat(pattern, raw);
      Require(formatted.empty() || formatted == "-" || TryStrToFloat(formatted, back),
              "FormatFloat reads: " + pattern + " -> " + formatted);
    }
  }
  IntToStr(static_cast<int64_t>(raw == raw && std::fabs(raw) < 9e18 ? raw : 0));
  return 0;
}
