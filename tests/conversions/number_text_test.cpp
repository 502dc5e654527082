// Numbers as text and text as numbers in host notation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/host_conversions.h"
#include "conversions/host_settings_fixture.h"

namespace tarnwick {
namespace {

using NumberTextTest = HostSettingsTest;

// Writes doubles as text in general notation and reads text back as doubles, with a point or a
// comma as the decimal separator. Tables of cases drive both directions under settings that the
// fixture resets around each test, and a further test sends numbers through both conversions. Two
// small helpers, for Boolean words and ASCII capitals, need no settings and use plain tests.
struct NumberCase {
  double value;
  const char* text;
};

TEST_F(NumberTextTest, GeneralNotationWithPoint) {
  const NumberCase cases[] = {
      {12.5, "12.5"},
      {1234, "1234"},
      {0.1, "0.1"},
      {-7, "-7"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1e20, "1E20"},
      {1.0 / 3, "0.333333333333333"},
      {0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {-0.5, "-0.5"},
      {-1234.5678, "-1234.5678"},
      {2.0 / 3, "0.666666666666667"},
      {0.1 + 0.2, "0.3"},
      {1.0 - 0.9, "0.1"},
      {123456789012345678.0, "1.23456789012346E17"},
      // Around 1E15: the rounded value decides.
      {1e14, "100000000000000"},
      {999999999999999, "999999999999999"},
      {123456789012345.6, "123456789012346"},
      {999999999999999.9, "1E15"},
      {1e15, "1E15"},
      {-1e15, "-1E15"},
      {1234567890123456.0, "1.23456789012346E15"},
      // Around 0.0001.
      {0.00012, "0.00012"},
      {0.000123456789012345678, "0.000123456789012346"},
      {0.000099999999999999999, "0.0001"},  // rounds up to 1E-4
      {0.00009999, "9.999E-5"},
      {-0.00001, "-1E-5"},
      {-1.5e-7, "-1.5E-7"},
      // Far out.
      {1.5e300, "1.5E300"},
      {std::numeric_limits<double>::max(), "1.79769313486232E308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {std::nan(""), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(NumberToText(c.value), c.text) << c.text;
}

TEST_F(NumberTextTest, CommaSeparator) {
  Use([](THostSettings& s) { s.DecimalSeparator = ','; });
  const NumberCase cases[] = {
      {12.5, "12,5"}, {1234, "1234"}, {-0.25, "-0,25"}, {1.5e-7, "1,5E-7"}, {1e20, "1E20"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(NumberToText(c.value), c.text) << c.text;
}

// The value counts only when ok is true; the refused cases carry 0 as filler.
struct ParseCase {
  const char* text;
  bool ok;
  double value;
};

// The start value -12345 matches no expected result, so a refused text that still wrote its output
// would show.
void ExpectParses(const ParseCase& c) {
  double value = -12345;
  EXPECT_EQ(TextToNumber(c.text, value), c.ok) << '"' << c.text << '"';
  if (c.ok) {
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
  } else {
    EXPECT_EQ(value, -12345) << "left alone on failure: \"" << c.text << '"';
  }
}

// Blanks around a number are accepted but not inside it. One digit is enough on either side of the
// point, yet a point alone is refused, as is an exponent without digits. A value too large for a
// double, 1e400, fails instead of becoming infinity.
TEST_F(NumberTextTest, TextToNumberWithPoint) {
  const ParseCase cases[] = {
      {"12.5", true, 12.5},    {"  -7 ", true, -7}, {"+3", true, 3},    {"1E3", true, 1000},
      {"1e-3", true, 0.001},   {".5", true, 0.5},   {"5.", true, 5},    {"0", true, 0},
      {"-2.5E+2", true, -250}, {"", false, 0},      {"   ", false, 0},  {"abc", false, 0},
      {"1.2.3", false, 0},     {"1,5", false, 0},   {"1e", false, 0},   {"-", false, 0},
      {".", false, 0},         {"e5", false, 0},    {"0x10", false, 0}, {"1 000", false, 0},
      {"12a", false, 0},       {"1e400", false, 0}, {"--1", false, 0},  {"inf", false, 0},
  };
  for (const ParseCase& c : cases) ExpectParses(c);
}

// The comma replaces the point rather than joining it, so "1.5" is refused here.
TEST_F(NumberTextTest, TextToNumberWithComma) {
  Use([](THostSettings& s) { s.DecimalSeparator = ','; });
  const ParseCase cases[] = {{"1,5", true, 1.5}, {"-0,25", true, -0.25}, {"1.5", false, 0}};
  for (const ParseCase& c : cases) ExpectParses(c);
}

// Exact equality holds because each of these values is fully given by 15 digits or fewer. One
// third would not survive: its text 0.333333333333333 reads back as a different double.
TEST_F(NumberTextTest, NumberTextReadsBack) {
  for (double x : {12.5, -7.0, 1e20, 0.00001, 123.456, -1.5e-7}) {
    double back = 0;
    ASSERT_TRUE(TextToNumber(NumberToText(x), back)) << x;
    EXPECT_EQ(back, x);
  }
}

TEST(BoolToText, Words) {
  EXPECT_EQ(BoolToText(true), "True");
  EXPECT_EQ(BoolToText(false), "False");
}

// The bytes 0xE9 and 0xE0 are lower-case letters in Windows-1252, so capitals chosen by code page
// would alter them.
TEST(UpperAscii, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpperAscii("sum(a1:b2)"), "SUM(A1:B2)");
  EXPECT_EQ(UpperAscii("MiXeD 123 _z"), "MIXED 123 _Z");
  EXPECT_EQ(UpperAscii("caf\xe9 \xe0"), "CAF\xe9 \xe0");  // accented letters stay
  EXPECT_EQ(UpperAscii(""), "");
}

}  // namespace
}  // namespace tarnwick
