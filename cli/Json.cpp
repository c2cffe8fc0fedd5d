#include "cli/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

std::string Double17(double value) {
  char buffer[40];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
  return std::string(buffer, end);
}

void TJsonWriter::BeforeValue() {
  if (FAfterKey) {
    FAfterKey = false;
    return;
  }
  if (FFirst.empty()) return;
  if (!FFirst.back()) FText += ',';
  FFirst.back() = false;
}

TJsonWriter& TJsonWriter::BeginObject() {
  BeforeValue();
  FText += '{';
  FFirst.push_back(true);
  return *this;
}

TJsonWriter& TJsonWriter::EndObject() {
  FText += '}';
  FFirst.pop_back();
  return *this;
}

TJsonWriter& TJsonWriter::BeginArray() {
  BeforeValue();
  FText += '[';
  FFirst.push_back(true);
  return *this;
}

TJsonWriter& TJsonWriter::EndArray() {
  FText += ']';
  FFirst.pop_back();
  return *this;
}

TJsonWriter& TJsonWriter::Key(const std::string& name) {
  String(name);
  FText += ':';
  FAfterKey = true;
  return *this;
}

TJsonWriter& TJsonWriter::String(const std::string& value) {
  BeforeValue();
  FText += '"';
  for (const char c : value) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      FText += '\\';
      FText += c;
    } else if (u < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", u);
      FText += escape;
    } else {
      FText += c;  // UTF-8 passes through
    }
  }
  FText += '"';
  return *this;
}

TJsonWriter& TJsonWriter::Int(int64_t value) {
  BeforeValue();
  FText += std::to_string(value);
  return *this;
}

TJsonWriter& TJsonWriter::Double(double value) {
  BeforeValue();
  FText += std::isfinite(value) ? Double17(value) : "null";
  return *this;
}

TJsonWriter& TJsonWriter::Bool(bool value) {
  BeforeValue();
  FText += value ? "true" : "false";
  return *this;
}
