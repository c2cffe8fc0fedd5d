#pragma once
// A compact JSON text built value by value, commas placed automatically.
// Numbers never depend on the C locale; doubles keep 17 significant digits.
#include <cstdint>
#include <string>
#include <vector>

class TJsonWriter {
 public:
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  TJsonWriter& EndArray();
  // The name of the next value inside an object.
  TJsonWriter& Key(const std::string& name);

  TJsonWriter& String(const std::string& value);
  TJsonWriter& Int(int64_t value);
  TJsonWriter& Double(double value);  // null for NaN and infinities
  TJsonWriter& Bool(bool value);

  const std::string& Text() const { return FText; }

 private:
  void BeforeValue();
  std::string FText;
  std::vector<bool> FFirst;  // per open container: no member written yet
  bool FAfterKey = false;
};

// "%.17g" without the locale: enough digits to read the same double back.
std::string Double17(double value);
