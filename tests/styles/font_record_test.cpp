// FONT records: the key each body gives, the exact length rule and the
// record count that decides each font's index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_body.h"
#include "styles/font_key.h"
#include "styles/xf_list.h"
#include "support/biff_builder.h"

namespace tarnwick {
namespace {

using test::BodyOf;
using test::ByteWriter;
using test::kBiff5;
using test::kBiff8;

// Feeds hand-built FONT bodies to ReadFont and compares the stored font keys with expected texts.
// FontFields holds the attribute values, FontBody serialises them for one BIFF version, Cut
// shortens the result, and BodyOf wraps the bytes in a blob for the reader. A table of cases
// covers accepted and rejected lengths, one fresh TXLSXFList per case. The later tests keep one
// list across two records, because the index a font gets depends on the records read before it,
// and query the default key on an empty list.
struct FontFields {
  uint16_t height = 200;
  uint16_t options = 0;
  uint16_t colour = 0x7FFF;
  uint16_t weight = 400;
  uint16_t escapement = 0;
  uint8_t underline = 0;
  uint8_t family = 0;
  uint8_t charset = 0;
};

// A FONT body: the fixed fields, the name length `count`, for BIFF8 the
// option byte, then the name (8-bit, or UTF-16 when wide) and `extra`
// trailing bytes.
std::vector<uint8_t> FontBody(const FontFields& f, int version, std::u16string_view name,
                              uint8_t option = 0, bool wide = false, size_t extra = 0) {
  ByteWriter w;
  w.U16(f.height).U16(f.options).U16(f.colour).U16(f.weight).U16(f.escapement);
  w.U8(f.underline).U8(f.family).U8(f.charset).U8(0);
  // The count is in characters, not bytes, so a wide "Arial" also writes 5 although it takes 10
  // bytes. It is one byte wide, so a name over 255 characters would wrap.
  w.U8(static_cast<uint8_t>(name.size()));
  if (version == kBiff8) w.U8(option);
  if (wide) {
    w.Utf16(name);
  } else {
    w.Latin1(name);
  }
  for (size_t i = 0; i < extra; ++i) w.U8(0);
  return w.Data();
}

// Shortens a body while leaving its stored name length alone, so count and size disagree. A length
// above the current size would pad with zeros instead.
std::vector<uint8_t> Cut(std::vector<uint8_t> body, size_t length) {
  body.resize(length);
  return body;
}

struct FontCase {
  const char* what;
  int version;
  std::vector<uint8_t> body;
  int result;
  std::u16string key;  // for result 1
};

TEST(FontRecordTest, BodiesGiveTheirKeysOrBreakTheLengthRule) {
  FontFields all;
  // Italic, strikeout, outline and shadow. They fill digits 10 to 13 of the key, after four digits
  // of height, four of colour and the bold digit.
  all.options = 0x02 | 0x08 | 0x10 | 0x20;
  all.weight = 700;
  all.escapement = 1;
  all.underline = 1;
  all.family = 2;
  all.charset = 0xA1;
  FontFields sub;
  sub.height = 230;
  sub.colour = 8;
  // 401 is the smallest weight above the default 400, and it must already set the bold digit.
  sub.weight = 401;
  sub.escapement = 2;
  sub.options = 0x02;
  FontFields plain;
  plain.colour = 0;

  // A body must be exactly 16 bytes plus the name in BIFF8, or 15 plus the name in BIFF5. "Arial"
  // therefore needs 16 + 5 = 21 bytes, or 16 + 10 = 26 as UTF-16. Only option byte 1 selects
  // UTF-16 here; 3 is still read as 8-bit.
  const std::vector<FontCase> cases = {
      {"biff8, every attribute", kBiff8, FontBody(all, kBiff8, u"Arial"), 1,
       u"00C87FFF11111010102A1Arial"},
      {"biff8, subscript, bold above 400", kBiff8, FontBody(sub, kBiff8, u"Tahoma"), 1,
       u"00E600081100000100000Tahoma"},
      {"biff8, 8-bit name of 5 in 21 bytes", kBiff8, FontBody(plain, kBiff8, u"Arial"), 1,
       u"00C800000000000000000Arial"},
      {"biff8, 8-bit name of 5 in 22 bytes", kBiff8, FontBody(plain, kBiff8, u"Arial", 0, false, 1),
       -1, u""},
      {"biff8, 8-bit name of 5 in 20 bytes", kBiff8, Cut(FontBody(plain, kBiff8, u"Arial"), 20), -1,
       u""},
      {"biff8, UTF-16 name of 5 in 26 bytes", kBiff8, FontBody(plain, kBiff8, u"Arial", 1, true), 1,
       u"00C800000000000000000Arial"},
      {"biff8, UTF-16 name beyond 8 bits", kBiff8, FontBody(plain, kBiff8, u"\u03A9mega", 1, true),
       1, u"00C800000000000000000\u03A9mega"},
      {"biff8, option byte 1 with an 8-bit length", kBiff8,
       FontBody(plain, kBiff8, u"Arial", 1, false), -1, u""},
      {"biff8, option byte 3 takes an 8-bit name", kBiff8, FontBody(plain, kBiff8, u"Arial", 3), 1,
       u"00C800000000000000000Arial"},
      {"biff8, empty name in 16 bytes", kBiff8, FontBody(plain, kBiff8, u""), 1,
       u"00C800000000000000000"},
      {"biff8, empty name without option byte", kBiff8, FontBody(plain, kBiff5, u""), -1, u""},
      {"biff5, name of 5 in 20 bytes", kBiff5, FontBody(all, kBiff5, u"Arial"), 1,
       u"00C87FFF11111010102A1Arial"},
      {"biff5, name of 5 in 21 bytes", kBiff5, FontBody(plain, kBiff5, u"Arial", 0, false, 1), -1,
       u""},
      {"biff5, empty name in 15 bytes", kBiff5, FontBody(plain, kBiff5, u""), 1,
       u"00C800000000000000000"},
      {"14 bytes", kBiff5, std::vector<uint8_t>(14, 0), -1, u""},
  };
  for (const FontCase& c : cases) {
    SCOPED_TRACE(c.what);
    TXLSXFList xfs;
    EXPECT_EQ(xfs.ReadFont(BodyOf(c.body), c.version), c.result);
    // A rejected body still adds an entry, holding the default key, so the count is 1 for either
    // result.
    ASSERT_EQ(xfs.Fonts().Count(), 1);
    EXPECT_EQ(xfs.Fonts().KeyAt(0), c.result == 1 ? c.key : xfs.Fonts().DefaultKey());
  }
}

TEST(FontRecordTest, EachRecordTakesTheNextIndexAlsoAfterAFailure) {
  TXLSXFList xfs;
  FontFields f;
  f.height = 180;
  // One trailing byte breaks the length rule. The record must still use up index 0, otherwise XFs
  // that refer to later fonts by number would pick the wrong one.
  EXPECT_EQ(xfs.ReadFont(BodyOf(FontBody(f, kBiff8, u"Arial", 0, false, 1)), kBiff8), -1);
  EXPECT_EQ(xfs.ReadFont(BodyOf(FontBody(f, kBiff8, u"Arial")), kBiff8), 1);
  EXPECT_EQ(xfs.FontRecordsRead(), 2);
  EXPECT_EQ(xfs.Fonts().KeyAt(0), u"00C800000000000000000Arial");  // the default key
  // Height 180 is 0x00B4, which tells this font apart from the default height 0x00C8 at index 0.
  EXPECT_EQ(xfs.Fonts().KeyAt(1), u"00B47FFF0000000000000Arial");
}

TEST(FontRecordTest, DefaultKeyIsArialTenPoints) {
  TXLSXFList xfs;
  EXPECT_EQ(xfs.Fonts().DefaultKey(), u"00C800000000000000000Arial");
  // The list holds no fonts here, so an index beyond the table yields the default key.
  EXPECT_EQ(xfs.Fonts().KeyAt(7), u"00C800000000000000000Arial");
}

}  // namespace
}  // namespace tarnwick
