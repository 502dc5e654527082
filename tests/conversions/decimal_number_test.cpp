// The cell value number reader gives what std::from_chars gives, bit for
// bit, for the plain decimals it reads itself and for every other text.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "base/decimal_number.h"

namespace tarnwick {
namespace {

// What from_chars reads of the whole text; false when it does not read all.
bool FromChars(const std::string& text, double& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size() && !text.empty();
}

void ExpectSame(const std::string& text) {
  double expected = 0;
  double read = 0;
  const bool expected_ok = FromChars(text, expected);
  ASSERT_EQ(ParseDecimalNumber(text, read), expected_ok) << text;
  if (expected_ok) {
    EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(expected)) << text;
  }
}

TEST(DecimalNumberTest, TextsReadAsFromCharsReadsThem) {
  const char* texts[] = {
      "0",
      "-0",
      "0.0",
      "-0.0",
      "1",
      "-76470",
      "9230.36",
      "-466590.146348208",
      "0.1",
      "0.3",
      "123456789012345.6",
      "9007199254740991",
      "9007199254740992",
      "9007199254740993",
      "1234567890123456789",
      "12345678901234567890",
      "0.0000000000000000000001",
      "0.00000000000000000000001",
      "1.7976931348623157",
      "000000000000000000001",
      ".5",
      "-.5",
      "5.",
      "1E-5",
      "1e10",
      "2.5E+3",
      "inf",
      "nan",
      "",
      "-",
      ".",
      "1..2",
      "1.2.3",
      "+1",
      " 1",
      "1 ",
      "0x10",
      "1,5",
      "--1",
      "4294967296.25",
  };
  for (const char* text : texts) ExpectSame(text);
}

// Random plain decimals of every length and point position, the integer
// part and the fraction both up to 19 digits, against from_chars.
TEST(DecimalNumberTest, RandomDecimalsReadAsFromCharsReadsThem) {
  std::mt19937_64 random(20270104);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 20);
    std::string text = random() % 2 ? "-" : "";
    const int point = static_cast<int>(random() % static_cast<uint64_t>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    ExpectSame(text);
  }
}

}  // namespace
}  // namespace tarnwick
