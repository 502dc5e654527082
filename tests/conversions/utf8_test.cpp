/*
 * Checks the conversions between UTF-8 byte strings and UTF-16 in both directions. Well-formed
 * text must give the expected code units, bytes that are not UTF-8 must come back unchanged after
 * a trip through UTF-16, and surrogates without a partner must encode as U+FFFD.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

namespace tarnwick {
namespace {

TEST(Utf8Test, WellFormedTextDecodes) {
  EXPECT_EQ(Utf8ToWide("Board.xls"), u"Board.xls");
  EXPECT_EQ(Utf8ToWide("t\xC3\xA9st"), u"t\u00E9st");
  EXPECT_EQ(Utf8ToWide("\xE2\x82\xAC"), u"\u20AC");
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(WideToUtf8(u"\U0001F600 \u00E9"), "\xF0\x9F\x98\x80 \xC3\xA9");
}

TEST(Utf8Test, EveryByteStringSurvivesTheRoundTrip) {
  const std::string cases[] = {
      std::string("\xE9t\xE9.xls"),     // Latin-1 bytes: no UTF-8
      std::string("\xC0\xAF"),          // overlong slash
      std::string("\xED\xA0\x80"),      // an encoded surrogate
      std::string("\xE2\x82"),          // cut short
      std::string("\xF4\x90\x80\x80"),  // beyond U+10FFFF
      std::string("a\0b", 3),
  };
  for (const std::string& bytes : cases) EXPECT_EQ(WideToUtf8(Utf8ToWide(bytes)), bytes);
  std::string all;
  // In ascending order no lead byte is followed by a continuation byte, so every byte from 0x80 up
  // is malformed here.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(WideToUtf8(Utf8ToWide(all)), all);
}

TEST(Utf8Test, UnpairedSurrogatesFromTextBecomeReplacement) {
  EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
  EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t{0xDC10})), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tarnwick
