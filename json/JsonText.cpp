#include "json/JsonText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/Utf8Text.h"

namespace {

// A string as the library writes it, except that a byte that starts no UTF-8
// character becomes "\udcXX" (the library would put U+FFFD in its place and
// lose the byte of a file name).
std::string StringText(const std::string& value) {
  static const char* const kHex = "0123456789abcdef";
  std::string text = "\"";
  for (size_t i = 0; i < value.size();) {
    const auto c = static_cast<unsigned char>(value[i]);
    const size_t length = Utf8CharLength(value, i);
    if (length == 0) {
      text += StrayByteEscape(c);
    } else if (length > 1) {
      text.append(value, i, length);
    } else if (c == '"' || c == '\\') {
      text += {'\\', static_cast<char>(c)};
    } else if (c >= 0x20) {
      text += static_cast<char>(c);
    } else if (const char* named = c == '\b' ? "\\b" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\f' ? "\\f"
                                   : c == '\r' ? "\\r" : nullptr) {
      text += named;
    } else {
      text += std::string("\\u00") + kHex[c >> 4] + kHex[c & 15];
    }
    i += std::max<size_t>(length, 1);
  }
  return text + "\"";
}

// The library writes the shortest text that reads back (0.1, 5.0); the
// texts this program has always written carry 17 digits (0.10000000000000001,
// 5), so numbers are ours and everything else is the library's.
void AppendScalar(std::string& text, const TJson& value, TStrayBytes stray) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    text += std::isfinite(number) ? Double17(number) : "null";
  } else if (value.is_string() && stray == TStrayBytes::Escape) {
    text += StringText(value.get_ref<const std::string&>());
  } else {
    text += value.dump(-1, ' ', false, TJson::error_handler_t::replace);
  }
}

}  // namespace

std::string JsonText(const TJson& value, TStrayBytes stray) {
  // Containers open on a stack of our own: a document's depth is not ours to
  // trust with the call stack.
  struct TOpen {
    const TJson* Container;
    TJson::const_iterator Next;
  };
  std::string text;
  std::vector<TOpen> open;
  const TJson* current = &value;
  for (;;) {
    if (current && current->is_structured()) {
      text += current->is_object() ? '{' : '[';
      open.push_back({current, current->cbegin()});
    } else if (current) {
      AppendScalar(text, *current, stray);
    }
    if (open.empty()) return text;
    TOpen& top = open.back();
    if (top.Next == top.Container->cend()) {
      text += top.Container->is_object() ? '}' : ']';
      open.pop_back();
      current = nullptr;
      continue;
    }
    if (top.Next != top.Container->cbegin()) text += ',';
    if (top.Container->is_object())
      text += (stray == TStrayBytes::Escape ? StringText(top.Next.key())
                                            : TJson(top.Next.key()).dump(-1, ' ', false, TJson::error_handler_t::replace)) +
              ':';
    current = &top.Next.value();
    ++top.Next;
  }
}

std::string Double17(double value) {
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
  return std::string(buffer, end);
}
