#include "json/BoundedJson.h"

#include <set>
#include <utility>
#include <vector>

namespace {

// Line and column (from 1) of a byte offset.
std::pair<size_t, size_t> LineAndColumn(const std::string& text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return {line, offset - lineStart + 1};
}

// The library's own document builder, with the depth and the keys of every
// open container counted on the way and the place of each value known.
class TBoundedBuilder : public nlohmann::json_sax<TJson> {
 public:
  TBoundedBuilder(TJson& root, const std::string& text, size_t maxDepth)
      : FDom(root), FText(text), FMaxDepth(maxDepth) {}

  bool null() override { return Value(FDom.null()); }
  bool boolean(bool value) override { return Value(FDom.boolean(value)); }
  bool number_integer(number_integer_t value) override { return Value(FDom.number_integer(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Value(FDom.number_unsigned(value)); }
  bool number_float(number_float_t value, const string_t& text) override {
    return Value(FDom.number_float(value, text));
  }
  bool string(string_t& value) override { return Value(FDom.string(value)); }
  bool binary(binary_t& value) override { return Value(FDom.binary(value)); }

  bool start_object(std::size_t size) override {
    Open(false);
    return FDom.start_object(size);
  }
  bool key(string_t& key) override {
    TLevel& level = FLevels.back();
    level.Key = key;
    if (!level.Keys.insert(key).second) Refuse("der Eintrag \"" + EscapedText(key) + "\" steht doppelt");
    return FDom.key(key);
  }
  bool end_object() override { return Close(FDom.end_object()); }
  bool start_array(std::size_t size) override {
    Open(true);
    return FDom.start_array(size);
  }
  bool end_array() override { return Close(FDom.end_array()); }

  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) override {
    TJsonFault fault;
    std::tie(fault.Line, fault.Column) = LineAndColumn(FText, position > 0 ? position - 1 : 0);
    if (error.id == 406)  // a number beyond double's range
      fault.Reason = "die Zahl " + EscapedText(token.substr(0, 40)) + " ist zu groß";
    else {
      fault.Reason = error.what();
      const size_t colon = fault.Reason.find(": ");
      if (colon != std::string::npos) fault.Reason = fault.Reason.substr(colon + 2);
    }
    throw EJsonFault(std::move(fault));
  }

 private:
  struct TLevel {
    bool Array = false;
    size_t Index = 0;  // of the next element of an array
    std::string Key;   // of the current member of an object
    std::set<std::string> Keys;
  };

  // The place of the value being read.
  std::string Place() const {
    std::string place;
    for (const TLevel& level : FLevels)
      place += "/" + (level.Array ? std::to_string(level.Index) : EscapedText(level.Key));
    return place.empty() ? "/" : place;
  }

  [[noreturn]] void Refuse(const std::string& reason) const {
    TJsonFault fault;
    fault.Place = Place();
    fault.Reason = reason;
    throw EJsonFault(std::move(fault));
  }

  void Open(bool array) {
    if (FLevels.size() >= FMaxDepth)
      Refuse("zu tief verschachtelt (mehr als " + std::to_string(FMaxDepth) + " Ebenen)");
    FLevels.push_back(TLevel{array, 0, {}, {}});
  }

  bool Close(bool result) {
    FLevels.pop_back();
    return Value(result);
  }

  // A value is complete: the array holding it moves on to its next element.
  bool Value(bool result) {
    if (!FLevels.empty() && FLevels.back().Array) ++FLevels.back().Index;
    return result;
  }

  nlohmann::detail::json_sax_dom_parser<TJson> FDom;
  const std::string& FText;
  size_t FMaxDepth;
  std::vector<TLevel> FLevels;
};

}  // namespace

TJson ParseBoundedJson(const std::string& text, size_t maxDepth) {
  TJson root;
  TBoundedBuilder builder(root, text, maxDepth);
  TJson::sax_parse(text, &builder);
  return root;
}

std::string EscapedText(const std::string& text) {
  const std::string quoted = TJson(text).dump(-1, ' ', false, TJson::error_handler_t::replace);
  return quoted.substr(1, quoted.size() - 2);
}
