#include "json/JsonText.h"

#include <charconv>
#include <cmath>

namespace {

// The library writes the shortest text that reads back (0.1, 5.0); the
// texts this program has always written carry 17 digits (0.10000000000000001,
// 5), so numbers are ours and everything else is the library's.
void Append(std::string& text, const TJson& value) {
  switch (value.type()) {
    case TJson::value_t::object: {
      text += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) text += ',';
        first = false;
        text += TJson(key).dump(-1, ' ', false, TJson::error_handler_t::replace);
        text += ':';
        Append(text, member);
      }
      text += '}';
      break;
    }
    case TJson::value_t::array: {
      text += '[';
      bool first = true;
      for (const TJson& element : value) {
        if (!first) text += ',';
        first = false;
        Append(text, element);
      }
      text += ']';
      break;
    }
    case TJson::value_t::number_float: {
      const double number = value.get<double>();
      text += std::isfinite(number) ? Double17(number) : "null";
      break;
    }
    default:
      text += value.dump(-1, ' ', false, TJson::error_handler_t::replace);
  }
}

}  // namespace

std::string JsonText(const TJson& value) {
  std::string text;
  Append(text, value);
  return text;
}

std::string Double17(double value) {
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
  return std::string(buffer, end);
}
