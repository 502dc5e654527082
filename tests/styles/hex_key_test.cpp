// Hexadecimal key fields: fixed width, upper case, bounded reads and writes.
#include "styles/hex_key.h"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(HexKeyTest, TextHasExactlyTheDigitsAsked) {
  EXPECT_EQ(HexText(0, 4), u"0000");
  EXPECT_EQ(HexText(0xAB, 4), u"00AB");
  EXPECT_EQ(HexText(0xFFFF, 4), u"FFFF");
  EXPECT_EQ(HexText(0x7F, 2), u"7F");
  EXPECT_EQ(HexText(0x12345678, 8), u"12345678");
  EXPECT_EQ(HexText(0x12345, 4), u"2345");  // cut to the field
  EXPECT_EQ(HexText(5, 1), u"5");
}

TEST(HexKeyTest, FieldsReadInsideTheKeyOnly) {
  const std::u16string key = u"00C87FFF1x";
  EXPECT_EQ(ReadHexField(key, {1, 4}), 0xC8u);
  EXPECT_EQ(ReadHexField(key, {5, 4}), 0x7FFFu);
  EXPECT_EQ(ReadHexField(key, {9, 1}), 1u);
  EXPECT_EQ(ReadHexField(key, {10, 1}), 0u);  // not a digit
  EXPECT_EQ(ReadHexField(key, {9, 4}), 0u);   // runs past the end
  EXPECT_EQ(ReadHexField(key, {11, 1}), 0u);  // starts past the end
  EXPECT_EQ(ReadHexField(key, {0, 1}), 0u);   // positions count from 1
  EXPECT_EQ(ReadHexField(u"ab", {1, 2}), 0xABu);
}

TEST(HexKeyTest, WriteReplacesOneFieldAndIgnoresFieldsOutside) {
  std::u16string key = u"0000000000";
  WriteHexField(key, {5, 4}, 0xE);
  EXPECT_EQ(key, u"0000000E00");
  WriteHexField(key, {9, 4}, 0xFFFF);
  EXPECT_EQ(key, u"0000000E00");
}

}  // namespace
}  // namespace tarnwick
