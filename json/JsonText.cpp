#include "json/JsonText.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

// The library writes the shortest text that reads back (0.1, 5.0); the
// texts this program has always written carry 17 digits (0.10000000000000001,
// 5), so numbers are ours and everything else is the library's.
void AppendScalar(std::string& text, const TJson& value) {
  if (value.is_number_float()) {
    const double number = value.get<double>();
    text += std::isfinite(number) ? Double17(number) : "null";
  } else {
    text += value.dump(-1, ' ', false, TJson::error_handler_t::replace);
  }
}

}  // namespace

std::string JsonText(const TJson& value) {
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
      AppendScalar(text, *current);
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
      text += TJson(top.Next.key()).dump(-1, ' ', false, TJson::error_handler_t::replace) + ':';
    current = &top.Next.value();
    ++top.Next;
  }
}

std::string Double17(double value) {
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
  return std::string(buffer, end);
}
