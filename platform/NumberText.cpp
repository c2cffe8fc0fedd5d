#include "platform/NumberText.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Errors.h"

namespace {

char FSeparator = 0;  // 0 until first asked for or set

// A finite value as decimal digits d0 d1 ... with the decimal point after
// digit 'Exponent' (0.d0d1... x 10^Exponent), sign apart.
struct TDecimal {
  bool Negative = false;
  std::string Digits;  // no leading zeros; empty for zero
  int Exponent = 0;
};

// The value's 18 significant digits, correctly rounded: the digit string the
// runtime's number formatting starts from.
TDecimal Decimal18(double value) {
  TDecimal d;
  d.Negative = std::signbit(value);
  if (value == 0) return d;
  // "d.ddddddddddddddddde[+-]xx", independent of the C locale.
  char buffer[40];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, 17).ptr;
  const char* p = buffer;
  for (; *p != 'e'; ++p)
    if (*p != '.') d.Digits.push_back(*p);
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
  d.Exponent = exponent + 1;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

// Keeps 'count' digits (count may be 0 or less), rounding the dropped part
// half away from zero on the digit string.
void RoundDigits(TDecimal& d, int count) {
  if (static_cast<int>(d.Digits.size()) <= count) return;
  const bool up = count >= 0 && d.Digits[static_cast<size_t>(count)] >= '5';
  d.Digits.resize(static_cast<size_t>(std::max(count, 0)));
  if (up) {
    int i = count - 1;
    while (i >= 0 && d.Digits[static_cast<size_t>(i)] == '9') d.Digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.Digits[static_cast<size_t>(i)];
    } else {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exponent;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) d.Exponent = 0;
}

// Digit k of the rounded value (0 beyond the stored ones).
char DigitAt(const TDecimal& d, int k) {
  return k >= 0 && k < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(k)] : '0';
}

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "NAN";
  return value < 0 ? "-INF" : "INF";
}

// Mantissa with one digit before the separator, "E", exponent without '+'.
std::string ScientificText(const TDecimal& d) {
  std::string text(1, d.Digits[0]);
  if (d.Digits.size() > 1) {
    text.push_back(DecimalSeparator());
    text.append(d.Digits, 1, std::string::npos);
  }
  return text + "E" + std::to_string(d.Exponent - 1);
}

std::string FixedText(const TDecimal& d) {
  std::string text;
  if (d.Exponent <= 0) {
    text = "0";
  } else {
    for (int k = 0; k < d.Exponent; ++k) text.push_back(DigitAt(d, k));
  }
  const int fraction = static_cast<int>(d.Digits.size()) - d.Exponent;
  if (fraction > 0) {
    text.push_back(DecimalSeparator());
    for (int k = d.Exponent; k < 0; ++k) text.push_back('0');
    for (int k = std::max(d.Exponent, 0); k < static_cast<int>(d.Digits.size()); ++k)
      text.push_back(d.Digits[static_cast<size_t>(k)]);
  }
  return text;
}

// The layout a pattern of '#', '0' and one '.' asks for.
struct TPattern {
  int MinIntegerDigits = 0;  // '0' placeholders before the point
  int MinDecimals = 0;       // '0' placeholders after the point
  int MaxDecimals = 0;       // all placeholders after the point
};

TPattern ParsePattern(const std::string& pattern) {
  TPattern p;
  bool afterPoint = false;
  for (char c : pattern) {
    if (c == '.') {
      afterPoint = true;
    } else if (c == '0' || c == '#') {
      if (!afterPoint) {
        if (c == '0' || p.MinIntegerDigits > 0) ++p.MinIntegerDigits;
      } else {
        ++p.MaxDecimals;
        if (c == '0') p.MinDecimals = p.MaxDecimals;
      }
    }
  }
  return p;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Copies the number into C syntax ('.' separator); false when the text is
// not sign, digits with one separator, optional exponent, blanks around.
bool NumberSyntax(const std::string& text, std::string& cText) {
  size_t i = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    while (i < n && text[i] == ' ') ++i;
  };
  skipBlanks();
  if (i < n && (text[i] == '+' || text[i] == '-')) cText.push_back(text[i++]);
  int digits = 0;
  while (i < n && IsDigit(text[i])) cText.push_back(text[i++]), ++digits;
  if (i < n && text[i] == DecimalSeparator()) {
    cText.push_back('.');
    ++i;
    while (i < n && IsDigit(text[i])) cText.push_back(text[i++]), ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    cText.push_back('e');
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) cText.push_back(text[i++]);
    int exponentDigits = 0;
    while (i < n && IsDigit(text[i])) cText.push_back(text[i++]), ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  skipBlanks();
  return i == n;
}

}  // namespace

char DecimalSeparator() {
  if (FSeparator == 0) {
    const QString point = QLocale::system().decimalPoint();
    const QChar c = point.isEmpty() ? QChar('.') : point.at(0);
    FSeparator = c.unicode() < 128 ? static_cast<char>(c.unicode()) : '.';
  }
  return FSeparator;
}

void SetDecimalSeparator(char separator) { FSeparator = separator; }

std::string IntToStr(int64_t value) { return std::to_string(value); }

std::string FloatToStr(double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  constexpr int kPrecision = 15;
  TDecimal d = Decimal18(value);
  RoundDigits(d, kPrecision);
  if (d.Digits.empty()) return "0";
  const std::string sign = d.Negative ? "-" : "";
  if (d.Exponent > kPrecision || d.Exponent < -3) return sign + ScientificText(d);
  return sign + FixedText(d);
}

std::string FormatFloat(const std::string& pattern, double value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const TPattern p = ParsePattern(pattern);
  TDecimal d = Decimal18(value);
  RoundDigits(d, d.Exponent + p.MaxDecimals);
  // Integer part, padded to the pattern's '0' placeholders.
  std::string integer;
  for (int k = 0; k < d.Exponent; ++k) integer.push_back(DigitAt(d, k));
  if (static_cast<int>(integer.size()) < p.MinIntegerDigits)
    integer.insert(0, static_cast<size_t>(p.MinIntegerDigits) - integer.size(), '0');
  // Decimals: all placeholders, trailing zeros dropped down to the '0' ones.
  std::string decimals;
  for (int k = 0; k < p.MaxDecimals; ++k) decimals.push_back(DigitAt(d, d.Exponent + k));
  while (static_cast<int>(decimals.size()) > p.MinDecimals && decimals.back() == '0')
    decimals.pop_back();
  if (integer.empty() && decimals.empty()) integer.push_back('0');
  std::string text = integer;
  if (!decimals.empty()) text += DecimalSeparator() + decimals;
  // A value that rounds to zero shows no sign.
  return d.Negative && !d.Digits.empty() ? "-" + text : text;
}

bool TryStrToFloat(const std::string& text, double& value) {
  std::string cText;
  if (!NumberSyntax(text, cText)) return false;
  // from_chars reads C syntax whatever the process locale says.
  double parsed = 0;
  const char* first = cText.data() + (cText[0] == '+');
  const auto [end, error] = std::from_chars(first, cText.data() + cText.size(), parsed);
  if (error == std::errc::result_out_of_range) {
    // Too small for a double reads as zero; too large is no usable number.
    long double wide = 0;
    if (std::from_chars(first, cText.data() + cText.size(), wide).ec != std::errc() ||
        std::fabs(wide) >= 1)
      return false;
    parsed = 0;
  } else if (error != std::errc() || end != cText.data() + cText.size()) {
    return false;
  }
  value = cText[0] == '-' ? -std::fabs(parsed) : parsed;
  return true;
}

double StrToFloat(const std::string& text) {
  double value = 0;
  if (!TryStrToFloat(text, value))
    throw EConvertError("'" + text + "' ist kein gültiger Gleitkommawert");
  return value;
}
