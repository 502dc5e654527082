// 8-bit text and wide text through the host code page.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/host_conversions.h"
#include "conversions/host_settings_fixture.h"

namespace tarnwick {
namespace {

using CodePageTest = HostSettingsTest;

// Windows-1252 where it differs from Latin-1; the five bytes Windows leaves
// undefined keep their own value.
const std::map<unsigned, char16_t> kWindows1252Specials = {
    {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E}, {0x85, 0x2026},
    {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030}, {0x8A, 0x0160}, {0x8B, 0x2039},
    {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018},
    {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014},
    {0x98, 0x02DC}, {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D},
    {0x9E, 0x017E}, {0x9F, 0x0178}};

TEST_F(CodePageTest, EveryByteOfWindows1252RoundTrips) {
  std::string all;
  for (unsigned byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const auto special = kWindows1252Specials.find(byte);
    const char16_t expected =
        special != kWindows1252Specials.end() ? special->second : static_cast<char16_t>(byte);
    const std::u16string wide = AnsiToWide(one);
    ASSERT_EQ(wide.size(), 1u) << byte;
    EXPECT_EQ(wide[0], expected) << byte;
    EXPECT_EQ(WideToAnsi(wide), one) << byte;
    all += one;
  }
  EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all);
}

TEST_F(CodePageTest, CharactersWithoutAByteBecomeQuestionMarks) {
  struct Case {
    std::u16string wide;
    std::string ansi;
  };
  const Case cases[] = {
      {u"", ""},
      {u"caf\u00e9 \u20ac5",
       "caf\xe9 \x80"
       "5"},
      {u"\u0100", "?"},            // Latin A with macron
      {u"a\u4e2db", "a?b"},        // CJK
      {u"\U0001F600", "?"},        // a surrogate pair is one character
      {u"x\xd800y", "x?y"},        // a lone high surrogate
      {u"\xdc00", "?"},            // a lone low surrogate
      {u"\u00a4\u0080", "\xa4?"},  // U+0080 has no byte: 0x80 is the euro sign
  };
  for (const Case& c : cases) EXPECT_EQ(WideToAnsi(c.wide), c.ansi);
}

TEST_F(CodePageTest, ConversionsFollowTheSettingsCodePage) {
  Use([](THostSettings& s) {
    s.CodePage['A'] = u'\u0391';  // Greek capital alpha in place of A
  });
  EXPECT_EQ(AnsiToWide("AB"), u"\u0391B");
  EXPECT_EQ(WideToAnsi(u"\u0391B"), "AB");
  EXPECT_EQ(WideToAnsi(u"A"), "?");
}

TEST_F(CodePageTest, EmbeddedZeroBytesAreKept) {
  const std::string text("a\0b", 3);
  EXPECT_EQ(AnsiToWide(text), std::u16string(u"a\0b", 3));
  EXPECT_EQ(WideToAnsi(std::u16string(u"a\0b", 3)), text);
}

}  // namespace
}  // namespace tarnwick
