// Number texts: the general format, "#0.0000"-style patterns and reading
// numbers, all with the settable decimal separator.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

#include "platform/Errors.h"
#include "platform/NumberText.h"

namespace {

// Restores the separator a test changed.
class NumberText : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = DecimalSeparator();
    SetDecimalSeparator('.');
  }
  void TearDown() override { SetDecimalSeparator(FSaved); }

 private:
  char FSaved = '.';
};

struct TFloatCase {
  double Value;
  const char* Text;
};

}  // namespace

TEST_F(NumberText, IntToStrIsPlainDecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
}

TEST_F(NumberText, FloatToStrGeneralFormat) {
  const TFloatCase cases[] = {
      {5.0, "5"},
      {0.0, "0"},
      {-0.0, "0"},
      {6.5, "6.5"},
      {-2.25, "-2.25"},
      {0.1, "0.1"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {625.0 / 441.0, "1.4172335600907"},  // 15th digit rounds to 0 and is dropped
      {999999999999999.9, "1E15"},         // rounds up into the next decade
      {0.0001, "0.0001"},
      {0.00015, "0.00015"},
      {0.00001, "1E-5"},
      {1.5e-5, "1.5E-5"},
      {123456789012345.0, "123456789012345"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {1e20, "1E20"},
      {-1.25e100, "-1.25E100"},
      {1e-300, "1E-300"},
      {0.1 + 0.2, "0.3"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.Value), c.Text) << c.Value;
}

TEST_F(NumberText, FloatToStrNonFinite) {
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "INF");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
}

TEST_F(NumberText, FormatFloatPatterns) {
  const struct {
    const char* Pattern;
    double Value;
    const char* Text;
  } cases[] = {
      {"#0.0000", 625.0 / 441.0, "1.4172"},
      {"#0.0000", 0.0, "0.0000"},
      {"#0.0000", 0.5, "0.5000"},
      {"#0.0000", 12345.678, "12345.6780"},
      {"#0.0000", 0.00004999, "0.0000"},
      {"#0.0000", 0.00005, "0.0001"},      // half away from zero
      {"#0.0000", 1.00005, "1.0001"},
      {"#0.0000", 2.5e-5, "0.0000"},
      {"#0.0000", 9.99995, "10.0000"},     // carry through every digit
      {"#0.0000", -1.23456, "-1.2346"},
      {"#0.0000", -0.00001, "0.0000"},     // rounds to zero: no sign
      {"#0.0000", 1e20, "100000000000000000000.0000"},
      {"0.00", 0.125, "0.13"},
      {"0.00", 0.375, "0.38"},
      {"#0", 2.5, "3"},
      {"#0", 3.5, "4"},
      {"000.0", 1.25, "001.3"},
      {"0.0#", 1.5, "1.5"},
      {"0.0#", 1.25, "1.25"},
      {"#.##", 0.0, "0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatFloat(c.Pattern, c.Value), c.Text) << c.Pattern << " " << c.Value;
}

TEST_F(NumberText, FormatFloatRoundsOnEighteenDigits) {
  // 0.01405 is stored as 0.0140499999999999999888...; its 18 significant
  // digits are 0.0140500000000000000, so the half goes up, as the classic
  // runtime shows it, where the exact value would round down.
  EXPECT_EQ(FormatFloat("#0.0000", 0.01405), "0.0141");
  EXPECT_EQ(FormatFloat("#0.0000", 0.02265), "0.0227");
  // 0.00015 is 0.000149999999999999987: below the half even at 18 digits.
  EXPECT_EQ(FormatFloat("#0.0000", 0.00015), "0.0001");
}

TEST_F(NumberText, SeparatorAppliesToWritingAndReading) {
  SetDecimalSeparator(',');
  EXPECT_EQ(FloatToStr(6.5), "6,5");
  EXPECT_EQ(FloatToStr(1.5e-5), "1,5E-5");
  EXPECT_EQ(FormatFloat("#0.0000", 625.0 / 441.0), "1,4172");
  EXPECT_EQ(StrToFloat("6,5"), 6.5);
  EXPECT_THROW(StrToFloat("6.5"), EConvertError);
  // What the general format writes reads back to the same value.
  for (double v : {5.0, 6.5, 0.1, 1e20, 1.5e-5, -2.75})
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(v)), v) << v;
}

TEST_F(NumberText, StrToFloatAcceptsNumbers) {
  const TFloatCase cases[] = {
      {5.0, "5"},      {6.5, "6.5"},       {-6.5, "-6.5"},   {6.5, "+6.5"},
      {6.5, "  6.5  "}, {0.5, ".5"},       {5.0, "5."},      {1500.0, "1.5E3"},
      {1500.0, "1.5e+3"}, {0.0015, "1.5e-3"}, {0.0, "0"},     {0.0, "1e-400"},
      {1e300, "1e300"}, {0.1, "0.1"},
  };
  for (const auto& c : cases) EXPECT_EQ(StrToFloat(c.Text), c.Value) << c.Text;
  EXPECT_TRUE(std::signbit(StrToFloat("-0")));
}

TEST_F(NumberText, StrToFloatRejectsOtherTexts) {
  for (const char* text :
       {"", " ", "abc", "6,5", "1.2.3", ".", "-", "+-1", "1e", "1e+", "E5", "1 5", "0x10", "$10",
        "inf", "nan", "5mm", "1e400", "\t5", "5 .", "1,000.5"}) {
    double value = 7;
    EXPECT_FALSE(TryStrToFloat(text, value)) << '"' << text << '"';
    EXPECT_EQ(value, 7) << "left unchanged on failure";
    try {
      StrToFloat(text);
      ADD_FAILURE() << '"' << text << '"';
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' ist kein gültiger Gleitkommawert");
    }
  }
}

TEST_F(NumberText, IndependentOfTheProcessLocale) {
  // The C library's own number functions follow LC_NUMERIC; ours must not.
  const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
  if (!german) GTEST_SKIP() << "no German C locale installed";
  EXPECT_EQ(FloatToStr(6.5), "6.5");
  EXPECT_EQ(StrToFloat("6.5"), 6.5);
  EXPECT_EQ(FormatFloat("#0.0000", 0.5), "0.5000");
  std::setlocale(LC_NUMERIC, "C");
}
