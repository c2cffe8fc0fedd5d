// JSON text: members in the order added, doubles with 17 significant digits
// that read back exactly, whatever the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "json/BoundedJson.h"
#include "json/JsonText.h"

TEST(JsonText, NumbersKeepSeventeenDigitsAndReadBackExactly) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {{5.0, "5"},
                        {0.1, "0.10000000000000001"},
                        {-2.5, "-2.5"},
                        {1e20, "1e+20"},
                        {30.042704453669266, "30.042704453669266"},
                        {std::numeric_limits<double>::quiet_NaN(), "null"},
                        {std::numeric_limits<double>::infinity(), "null"}};
  // A locale with a decimal comma must not reach the text.
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonText(TJson(c.value)), c.text);
    if (std::isfinite(c.value)) {
      EXPECT_EQ(TJson::parse(JsonText(TJson(c.value))).get<double>(), c.value);
    }
  }
  if (german) std::setlocale(LC_ALL, "C");
}

TEST(JsonText, MembersInOrderAddedAndStringsEscaped) {
  TJson json = {{"z", 1}, {"a", {true, nullptr, 2.25}}, {"text", "Fläche \"1\"\\\n"}};
  json["empty"] = TJson::object();
  json["list"] = TJson::array();
  EXPECT_EQ(JsonText(json),
            R"({"z":1,"a":[true,null,2.25],"text":"Fläche \"1\"\\\n","empty":{},"list":[]})");
  // Bytes that are no UTF-8 (a file name from another system) cannot break the line.
  EXPECT_EQ(JsonText(TJson("a\xFF" "b")), "\"a\xEF\xBF\xBD" "b\"");
}

TEST(JsonText, DeepDocumentsNeedNoDeepCallStack) {
  constexpr int kDepth = 200000;
  TJson root = TJson::array();
  TJson* innermost = &root;
  for (int i = 1; i < kDepth; ++i) {
    innermost->push_back(TJson::object());
    innermost = &innermost->back();
    (*innermost)["k"] = TJson::array();
    innermost = &(*innermost)["k"];
  }
  innermost->push_back(0.5);
  const std::string text = JsonText(root);
  EXPECT_EQ(text.substr(0, 12), "[{\"k\":[{\"k\":");
  EXPECT_EQ(text.size(), 1 + (kDepth - 1) * 6 + 3 + (kDepth - 1) * 2 + 1);
}

TEST(BoundedJson, RefusesDepthAndRepeatedKeysWithTheirPlace) {
  struct Case {
    std::string text, place, reason;
  };
  const Case cases[] = {
      {"[[[1]]]", "/0/0", "zu tief verschachtelt (mehr als 2 Ebenen)"},
      {std::string(300000, '['), "/0/0", "zu tief verschachtelt (mehr als 2 Ebenen)"},
      {R"({"a":[1,2],"c":{"x\n":1,"x\n":2}})", "/c/x\\n", "der Eintrag \"x\\n\" steht doppelt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    try {
      ParseBoundedJson(c.text, 2);
      ADD_FAILURE() << "parsed";
    } catch (const EJsonFault& e) {
      EXPECT_EQ(e.Fault.Place, c.place);
      EXPECT_EQ(e.Fault.Reason, c.reason);
    }
  }
  // Within the limits the document is the library's own.
  const std::string text = R"({"z":[1,2.5,"t"],"a":{"b":null},"n":-3})";
  EXPECT_EQ(ParseBoundedJson(text, 2), TJson::parse(text));
  try {
    ParseBoundedJson("{\n \"a\": tru}", 2);
    ADD_FAILURE() << "parsed";
  } catch (const EJsonFault& e) {
    EXPECT_EQ(e.Fault.Line, 2u);
    EXPECT_EQ(e.Fault.Column, 10u);  // where the word broke off
    EXPECT_TRUE(e.Fault.Place.empty());
  }
}

// The command line's outputs keep a name's bytes: UTF-8 is written as the
// library writes it, a byte that starts no UTF-8 character as "\udcXX"
// (overlong forms, surrogates and cut-off characters included).
TEST(JsonText, StrayBytesEscapedForNamesToRoundTrip) {
  struct Case {
    std::string value;
    const char* escaped;  // nullptr: as the library writes it
  };
  const Case cases[] = {
      {"plain/name.bmp", nullptr},
      {"quote \" backslash \\ tab \t nl \n cr \r bs \b ff \f nul " + std::string(1, '\0') + " \x1f \x7f", nullptr},
      {"Stra\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x8d\x83", nullptr},
      {"bild_\xe4.bmp", "\"bild_\\udce4.bmp\""},
      {"\xff\xfe", "\"\\udcff\\udcfe\""},
      {"over\xc0\xaflong", "\"over\\udcc0\\udcaflong\""},
      {"sur\xed\xa0\x80", "\"sur\\udced\\udca0\\udc80\""},
      {"cut\xe2\x82", "\"cut\\udce2\\udc82\""},
      {"high\xf4\x90\x80\x80", "\"high\\udcf4\\udc90\\udc80\\udc80\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string library = TJson(c.value).dump(-1, ' ', false, TJson::error_handler_t::replace);
    EXPECT_EQ(JsonText(TJson(c.value), TStrayBytes::Escape), c.escaped ? c.escaped : library);
    EXPECT_EQ(JsonText(TJson(c.value)), library);  // measurement files as before
    EXPECT_EQ(JsonText(TJson{{c.value, 1}}, TStrayBytes::Escape),
              "{" + (c.escaped ? std::string(c.escaped) : library) + ":1}");
  }
}
