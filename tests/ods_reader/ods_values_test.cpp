// The value attributes of a cell: decimals read bit for bit as from_chars
// reads them, whichever way they are read.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <random>
#include <string>

#include "ods/ods_values.h"

namespace tarnwick {
namespace {

// The double from_chars reads from the whole text, as its bits.
uint64_t FromChars(const std::string& text) {
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
  return std::bit_cast<uint64_t>(value);
}

uint64_t Parsed(const std::string& text) {
  double value = 0;
  EXPECT_TRUE(ParseOdsNumber(text.c_str(), value)) << text;
  return std::bit_cast<uint64_t>(value);
}

TEST(OdsValuesTest, DecimalsReadAsFromCharsReadsThem) {
  const char* const cases[] = {
      "0",
      "-0",
      "7",
      "-34762",
      "0.1",
      "-0.0",
      "789377.549327526",
      "-535744.066332128",
      "999999999999999",
      "0.000000000000001",
      "123456789012345.6",
      "1234567890123456",
      "12345678901234567890",
      "0.30000000000000004",
      "1e5",
      "-2.5E-3",
      "1.7976931348623157e308",
      "4.9e-324",
      "007.500",
      "9007199254740993",
  };
  for (const char* text : cases) EXPECT_EQ(Parsed(text), FromChars(text)) << text;
  // Decimals of up to 17 digits with the point anywhere, with and without
  // a sign.
  std::mt19937_64 random(20270104);
  for (int k = 0; k < 200000; ++k) {
    const int digits = 1 + static_cast<int>(random() % 17);
    std::string text = random() % 2 ? "-" : "";
    const int point = static_cast<int>(random() % static_cast<uint64_t>(digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    ASSERT_EQ(Parsed(text), FromChars(text)) << text;
  }
}

TEST(OdsValuesTest, TextsThatAreNoFiniteNumbersAreRefused) {
  double value = 0;
  EXPECT_TRUE(ParseOdsNumber("+5", value));
  EXPECT_EQ(value, 5);
  for (const char* text : {"", "-", ".", "-.", "1.2.3", "12a", "1 ", "inf", "nan", "1e999"})
    EXPECT_FALSE(ParseOdsNumber(text, value)) << text;
  EXPECT_FALSE(ParseOdsNumber(nullptr, value));
}

}  // namespace
}  // namespace tarnwick
