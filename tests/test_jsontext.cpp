// JSON text: members in the order added, doubles with 17 significant digits
// that read back exactly, whatever the C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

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
