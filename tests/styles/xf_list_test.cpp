// The XF table: defaults and reset, effective number format and font
// through XF 15, parents and style items, indexes beyond the table, STYLE
// records and the derivation of new XFs.
#include "styles/xf_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/host_conversions.h"
#include "record_body.h"
#include "styles/xf_key.h"
#include "support/biff_builder.h"

namespace tarnwick {
namespace {

using test::BodyOf;
using test::ByteWriter;
using test::kBiff5;
using test::kBiff8;

// A cell format key with the given font, format, parent and own-attribute
// flags; locked, bottom-aligned, fill colours 64 and 65.
std::u16string Xf(unsigned font, unsigned format, unsigned parent, unsigned own) {
  // Arguments must fit in 16 bits: %04X sets only a least width, so a font above 0xFFFF would
  // shift the fields after it. The 20C0 near the end packs the two fill colours, 65 * 128 + 64 =
  // 0x20C0.
  char text[64];
  std::snprintf(text, sizeof text, "%04X%04X1%04X20000000000000000000000020C0%02X", font, format,
                parent, own);
  return AnsiToWide(text);
}

// Ties the local key builder to the library's constants, so a change of the key layout shows here
// and not just as puzzling mismatches in the tests that build keys with Xf.
TEST(XfListTest, KeyLayoutOfTheTestKeys) {
  EXPECT_EQ(Xf(0, 0, 0xFFFF, 0), xf_key::kDefaultStyle);
  EXPECT_EQ(Xf(0, 0, 0, 0), xf_key::kDefaultCell);
}

TEST(XfListTest, DefaultsOfANewWorkbook) {
  TXLSXFList xfs;
  xfs.AddDefaults();
  // XFs 0 to 14 carry the parent field FFFF, while XF 15 is the cell XF with parent 0. The flags
  // F4 leave bits 0x01 and 0x02, number format and font, clear.
  ASSERT_EQ(xfs.Count(), 16);
  EXPECT_EQ(xfs.KeyAt(0), u"000000001FFFF20000000000000000000000020C000");
  for (int32_t i = 1; i < 15; ++i)
    EXPECT_EQ(xfs.KeyAt(i), u"000000001FFFF20000000000000000000000020C0F4");
  EXPECT_EQ(xfs.KeyAt(15), u"000000001000020000000000000000000000020C000");

  ASSERT_EQ(xfs.Fonts().Count(), 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(xfs.Fonts().KeyAt(i), u"00C800000000000000000Arial");
  EXPECT_TRUE(xfs.Fonts().KeyIndex().Contains(u"00C800000000000000000Arial"));
  // The four fonts have equal keys, and the key index answers with the first position.
  EXPECT_EQ(xfs.Fonts().KeyIndex().GetValue(u"00C800000000000000000Arial"), 0);

  const struct {
    std::u16string_view key;
    int32_t xf;
  } styles[] = {{u"03", 10}, {u"04", 12}, {u"06", 11}, {u"07", 13}, {u"05", 14}, {u"00", 0}};
  // The order is checked as well as the content, since a parent field such as 1 in an XF key is a
  // position in this list.
  ASSERT_EQ(xfs.Styles().Count(), 6);
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(xfs.Styles().Item(i)->Name, styles[i].key);
    EXPECT_EQ(xfs.Styles().XFAt(i), styles[i].xf);
  }

  EXPECT_EQ(xfs.NumFormats().FormatText(5), u"(\"$\"#,##0_);(\"$\"#,##0)");
  EXPECT_EQ(xfs.NumFormats().FormatText(6), u"(\"$\"#,##0_);[Red](\"$\"#,##0)");
  EXPECT_EQ(xfs.NumFormats().FormatText(7), u"(\"$\"#,##0.00_);(\"$\"#,##0.00)");
  EXPECT_EQ(xfs.NumFormats().FormatText(8), u"(\"$\"#,##0.00_);[Red](\"$\"#,##0.00)");

  EXPECT_EQ(xfs.GetNumFormatIndex(0), 0);
  EXPECT_FALSE(xfs.IsDateFormat(0));
  EXPECT_EQ(xfs.FontName(0), u"Arial");
}

TEST(XfListTest, ResetLeavesOnlyTheBuiltinFormats) {
  TXLSXFList xfs;
  // Defaults, one XF record, one font record and a user format give Reset something to clear in
  // each table and in both record counters. The XF body stops after its font and format fields.
  xfs.AddDefaults();
  xfs.ReadXF(BodyOf(ByteWriter().U16(0).U16(14).Data()), kBiff8);
  xfs.ReadFont(BodyOf(ByteWriter().U16(200).U16(0).U16(0).U16(0).U16(0).U32(0).U8(0).Data()),
               kBiff5);
  xfs.NumFormats().PutAt(164, u"0.0");
  xfs.Reset();
  EXPECT_EQ(xfs.Count(), 0);
  EXPECT_EQ(xfs.BaseIndex(), 0);
  // FixedCount does not follow Count: it stays 16 for XFs and 4 for fonts though both tables are
  // empty.
  EXPECT_EQ(xfs.FixedCount(), 16);
  EXPECT_FALSE(xfs.KeyIndex().Contains(xf_key::kDefaultCell));
  EXPECT_EQ(xfs.Fonts().Count(), 0);
  EXPECT_EQ(xfs.Fonts().FixedCount(), 4);
  EXPECT_EQ(xfs.Styles().Count(), 0);
  // The built-in formats take ids 0 to 163, so a count of 164 means the text put at 164 is gone.
  EXPECT_EQ(xfs.NumFormats().Count(), 164);
  // AddDefaults had given id 5 another text, so this checks that Reset restores the built-in one
  // and does more than cut the list at 164.
  EXPECT_EQ(xfs.NumFormats().FormatText(5), u"\"$\"#,##0_);(\"$\"#,##0)");
  EXPECT_EQ(xfs.NumFormats().FormatText(164), u"");
  EXPECT_EQ(xfs.XFRecordsRead(), 0);
  EXPECT_EQ(xfs.FontRecordsRead(), 0);
  // Records start again at index 0.
  xfs.ReadXF(BodyOf(ByteWriter().U16(0).U16(22).Data()), kBiff8);
  EXPECT_EQ(ReadHexField(xfs.KeyAt(0), xf_key::kNumFormat), 22u);
}

// XF 0 (format 3) and XF 15 (format 0) without own formats; styles 0, 1
// and 2 hold XFs 0, 17 and 22, style 3 an XF beyond the table.
class EffectiveFormatTest : public ::testing::Test {
 protected:
  // In a cell XF, flag 0x01 means that its own number format counts; in a style XF the same bit
  // means that the style defines none. So XF 17 with flags 0 passes format 9 on, and XF 22 with
  // 0x01 passes nothing on.
  void SetUp() override {
    xfs.Reset();
    xfs.PutAt(0, Xf(0, 3, 0xFFFF, 0));
    for (int32_t i = 1; i < 15; ++i) xfs.PutAt(i, Xf(0, 0, 0xFFFF, 0x3F));
    xfs.PutAt(15, Xf(0, 0, 0, 0));
    xfs.PutAt(16, Xf(0, 10, 0, 0));     // parent 0: XF 0's format
    xfs.PutAt(17, Xf(0, 9, 0xFFF, 0));  // a style XF defining its format
    xfs.PutAt(18, Xf(0, 4, 1, 0));      // style 1: XF 17's format
    xfs.PutAt(19, Xf(0, 4, 1, 0x01));   // its own format
    xfs.PutAt(20, Xf(0, 11, 7, 0));     // no style 7: XF 0's format
    xfs.PutAt(21, Xf(0, 12, 2, 0));     // style 2 is XF 22, which does not define it
    xfs.PutAt(22, Xf(0, 13, 0xFFF, 0x01));
    xfs.PutAt(23, Xf(0, 2, 3, 0));  // style 3 is XF 500: XF 15's values
    // Parent numbers 1, 2 and 3 above count these calls from 0, so their order must not change.
    xfs.Styles().AddBuiltinStyle(0, 0);
    xfs.Styles().AddBuiltinStyle(3, 17);
    xfs.Styles().AddUserStyle(u"Own", 22);
    xfs.Styles().AddUserStyle(u"Far", 500);
  }
  TXLSXFList xfs;
};

// XF 0 gives 3 by a detour: index 0 is read as XF 15, whose parent 0 leads back to XF 0. XF 17
// gives 3 and not its 9, because it is looked up like a cell XF and parent 0xFFF names no style
// here. XF 21 keeps 12 as style 2 defines none, and 999 and -1 are treated like index 0.
TEST_F(EffectiveFormatTest, NumberFormatThroughParentsAndStyles) {
  const struct {
    int32_t xf;
    int32_t format;
  } cases[] = {{0, 3},  {15, 3},  {16, 3},  {17, 3}, {18, 9},  {19, 4},
               {20, 3}, {21, 12}, {22, 13}, {23, 0}, {999, 3}, {-1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xf);
    EXPECT_EQ(xfs.GetNumFormatIndex(c.xf), c.format);
    EXPECT_EQ(xfs.GetNumFormatText(c.xf), xfs.NumFormats().FormatText(c.format));
  }
}

TEST_F(EffectiveFormatTest, ParentZeroGivesXfZeroUnlessItHasItsOwnFormat) {
  // With 0x01 set, XF 0 defines no format as a parent, so the XFs that fell back to it keep their
  // own fields: 10 for XF 16 and 11 for XF 20.
  xfs.PutAt(0, Xf(0, 3, 0xFFFF, 0x01));
  EXPECT_EQ(xfs.GetNumFormatIndex(16), 10);
  EXPECT_EQ(xfs.GetNumFormatIndex(20), 11);
  EXPECT_EQ(xfs.GetNumFormatIndex(0), 0);  // XF 15's own value
}

TEST_F(EffectiveFormatTest, XfZeroStandsForXfFifteen) {
  // The own flag stops XF 15 from falling back to XF 0's format 3. Index 999 changes with it,
  // since it ends at XF 15 too.
  xfs.PutAt(15, Xf(0, 14, 0, 0x01));
  EXPECT_EQ(xfs.GetNumFormatIndex(0), 14);
  EXPECT_TRUE(xfs.IsDateFormat(0));
  EXPECT_EQ(xfs.GetNumFormatIndex(999), 14);
  EXPECT_TRUE(xfs.IsDateFormat(999));
}

TEST(XfListTest, IndexesBeyondSmallTablesTakeXfZero) {
  TXLSXFList xfs;
  EXPECT_EQ(xfs.GetNumFormatIndex(0), 0);  // no XF at all
  EXPECT_EQ(xfs.GetNumFormatIndex(7), 0);
  EXPECT_EQ(xfs.GetFontIndex(7), 0);
  EXPECT_FALSE(xfs.IsDateFormat(7));
  EXPECT_EQ(xfs.FontName(7), u"Arial");
  xfs.PutAt(0, Xf(2, 14, 0xFFFF, 0x03));
  for (int32_t i = 1; i < 4; ++i) xfs.PutAt(i, Xf(0, 0, 0, 0));
  // With fewer than 16 XFs there is no XF 15 to stand in, so index 0 and indexes beyond the table
  // use XF 0 itself: format 14 and font 2.
  EXPECT_EQ(xfs.GetNumFormatIndex(0), 14);
  EXPECT_EQ(xfs.GetNumFormatIndex(4), 14);
  EXPECT_EQ(xfs.GetFontIndex(100), 2);
  EXPECT_TRUE(xfs.IsDateFormat(100));
  // Parent 0 is XF 0, which holds its own format, so XF 3's value stands.
  EXPECT_EQ(xfs.GetNumFormatIndex(3), 0);
}

TEST(XfListTest, FontIndexFiveIsTheFifthFontRecord) {
  TXLSXFList xfs;
  // Record i has height 100 * (i + 1), so the height tells which record an XF picked.
  for (uint16_t i = 0; i < 6; ++i) {
    ByteWriter font;
    font.U16(static_cast<uint16_t>(100 * (i + 1))).U16(0).U16(0x7FFF).U16(400).U16(0);
    font.U8(0).U8(0).U8(0).U8(0).U8(1).U8(0).Latin1(u"F");
    ASSERT_EQ(xfs.ReadFont(BodyOf(font.Data()), kBiff8), 1);
  }
  ByteWriter xf;
  // Byte 9 holds the own flags from bit 2 up: 0x02 << 2 = 0x08 marks the font as the XF's own,
  // without which the parent would be asked.
  xf.U16(5).U16(0).U16(1).U8(0).U8(0).U8(0).U8(0x02 << 2).U32(0).U32(0).U16(0);
  for (int i = 0; i < 17; ++i) ASSERT_EQ(xfs.ReadXF(BodyOf(xf.Data()), kBiff8), 1);
  // File font indexes leave out 4, so index 5 in the record becomes position 4. Seventeen XFs are
  // read so that 16 exists, and also 15, which answers for index 0.
  EXPECT_EQ(xfs.GetFontIndex(16), 4);
  EXPECT_FLOAT_EQ(xfs.FontSize(16), 25.0f);  // the fifth record: 500 twips
  EXPECT_EQ(xfs.GetFontIndex(0), 4);
}

TEST(XfListTest, FontReadersOfTheEffectiveFont) {
  TXLSXFList xfs;
  // A key holds height, colour, bold, italic, strikeout, outline, shadow, underline, subscript,
  // superscript, family, character set and name. Font 1 starts with 00E6 = 230 twips, or 11.5
  // points, and colour 7FFF, read back as -4105; its 02 1 0 22 A1 gives underline 2, subscript,
  // family 0x22 and character set 0xA1.
  xfs.Fonts().PutAt(0, u"00C800000000000000000Arial");
  xfs.Fonts().PutAt(1, u"00E67FFF10101021022A1Tahoma");
  xfs.Fonts().PutAt(2, u"00A0000A0101001010007Courier");
  xfs.PutAt(0, Xf(0, 0, 0xFFFF, 0));
  xfs.PutAt(1, Xf(1, 0, 0, 0x02));
  xfs.PutAt(2, Xf(2, 0, 0, 0x02));
  xfs.PutAt(3, Xf(9, 0, 0, 0x02));  // beyond the font table
  xfs.PutAt(4, Xf(1, 0, 0, 0));     // XF 0's font

  EXPECT_FLOAT_EQ(xfs.FontSize(1), 11.5f);
  EXPECT_EQ(xfs.FontColorIndex(1), -4105);
  EXPECT_TRUE(xfs.FontBold(1));
  EXPECT_FALSE(xfs.FontItalic(1));
  EXPECT_TRUE(xfs.FontStrikeout(1));
  EXPECT_FALSE(xfs.FontOutline(1));
  EXPECT_TRUE(xfs.FontShadow(1));
  EXPECT_EQ(xfs.FontUnderline(1), 2);
  EXPECT_TRUE(xfs.FontSubscript(1));
  EXPECT_FALSE(xfs.FontSuperscript(1));
  EXPECT_EQ(xfs.FontFamily(1), 0x22);
  EXPECT_EQ(xfs.FontCharSet(1), 0xA1);
  EXPECT_EQ(xfs.FontName(1), u"Tahoma");

  EXPECT_FLOAT_EQ(xfs.FontSize(2), 8.0f);
  EXPECT_EQ(xfs.FontColorIndex(2), 10);
  EXPECT_FALSE(xfs.FontBold(2));
  EXPECT_TRUE(xfs.FontItalic(2));
  EXPECT_FALSE(xfs.FontStrikeout(2));
  EXPECT_TRUE(xfs.FontOutline(2));
  EXPECT_FALSE(xfs.FontShadow(2));
  EXPECT_EQ(xfs.FontUnderline(2), 1);
  EXPECT_FALSE(xfs.FontSubscript(2));
  EXPECT_TRUE(xfs.FontSuperscript(2));
  EXPECT_EQ(xfs.FontName(2), u"Courier");

  // Font 9 is not among the three fonts, so the readers use font 0: 00C8 = 200 twips, or 10
  // points.
  EXPECT_EQ(xfs.FontName(3), u"Arial");
  EXPECT_FLOAT_EQ(xfs.FontSize(3), 10.0f);
  EXPECT_EQ(xfs.FontName(4), u"Arial");
}

struct StyleCase {
  const char* what;
  int version;
  std::vector<uint8_t> body;
  std::u16string key;  // empty: nothing added
  int32_t xf;
};

TEST(XfListTest, StyleRecords) {
  // Bit 15 of the first word marks a built-in style, the low 12 bits are the XF and the bits
  // between are ignored: 0xF00F gives XF 15. Built-in keys are the id in two hex digits; user
  // names get the prefix XX, so a user style called 03 cannot meet built-in 03. A missing id byte
  // counts as 0.
  const std::vector<StyleCase> cases = {
      {"built-in", kBiff8, ByteWriter().U16(0x8010).U8(3).U8(0xFF).Data(), u"03", 16},
      {"built-in, id above 9", kBiff5, ByteWriter().U16(0x8FFF).U8(0x1A).Data(), u"1A", 0xFFF},
      {"built-in, other bits", kBiff8, ByteWriter().U16(0xF00F).U8(0).U8(0).Data(), u"00", 15},
      {"biff8 8-bit name", kBiff8, ByteWriter().U16(0x0011).U16(4).U8(0).Latin1(u"Mine").Data(),
       u"XXMine", 17},
      {"biff8 UTF-16 name", kBiff8, ByteWriter().U16(0x0012).U16(2).U8(1).Utf16(u"\u03A9x").Data(),
       u"XX\u03A9x", 18},
      {"biff5 name", kBiff5, ByteWriter().U16(0x0013).U8(3).Latin1(u"Abc").Data(), u"XXAbc", 19},
      {"biff8 empty name", kBiff8, ByteWriter().U16(0x0014).U16(0).U8(0).Data(), u"", 0},
      {"biff5 empty name", kBiff5, ByteWriter().U16(0x0014).U8(0).Data(), u"", 0},
      {"one byte", kBiff8, ByteWriter().U8(0x80).Data(), u"", 0},
      {"built-in, no id byte", kBiff8, ByteWriter().U16(0x8001).Data(), u"00", 1},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.what);
    TXLSXFList xfs;
    // The result is 1 even for records that add nothing, so it does not tell whether a style was
    // stored.
    EXPECT_EQ(xfs.ReadStyle(BodyOf(c.body), c.version), 1);
    if (c.key.empty()) {
      EXPECT_EQ(xfs.Styles().Count(), 0);
      continue;
    }
    ASSERT_EQ(xfs.Styles().Count(), 1);
    EXPECT_EQ(xfs.Styles().Item(0)->Name, c.key);
    EXPECT_EQ(xfs.Styles().XFAt(0), c.xf);
  }
}

TEST(XfListTest, StyleWithAKeyAlreadyPresentReplacesItInPlace) {
  TXLSXFList xfs;
  xfs.ReadStyle(BodyOf(ByteWriter().U16(0x8010).U8(3).U8(0xFF).Data()), kBiff8);
  xfs.ReadStyle(BodyOf(ByteWriter().U16(0x0011).U16(1).U8(0).Latin1(u"A").Data()), kBiff8);
  // This record repeats key 03 and the next one XXA. Their positions must stay, because XFs refer
  // to styles by position; only the XFs change, from 16 to 20 and from 17 to 21.
  xfs.ReadStyle(BodyOf(ByteWriter().U16(0x8014).U8(3).U8(0xFF).Data()), kBiff8);
  xfs.ReadStyle(BodyOf(ByteWriter().U16(0x0015).U8(1).Latin1(u"A").Data()), kBiff5);
  ASSERT_EQ(xfs.Styles().Count(), 2);
  EXPECT_EQ(xfs.Styles().XFAt(0), 20);
  EXPECT_EQ(xfs.Styles().XFAt(1), 21);
  EXPECT_EQ(xfs.Styles().XFAt(2), -1);
}

TEST(XfListTest, DerivingANumberFormat) {
  TXLSXFList xfs;
  xfs.AddDefaults();
  const std::u16string dated = u"0000000E1000020000000000000000000000020C001";
  // Index 0 starts from XF 15, hence parent 0000 and not FFFF in the new key. Format 14 becomes
  // 000E, flag 0x01 is added, and the entry goes behind the 16 defaults.
  const int32_t first = xfs.SetNumFormat(0, 14, false);
  EXPECT_EQ(first, 16);
  EXPECT_EQ(xfs.KeyAt(16), dated);
  EXPECT_TRUE(xfs.IsDateFormat(16));
  EXPECT_EQ(xfs.SetNumFormat(15, 14, false), 16);  // the equal entry, one more use
  EXPECT_EQ(xfs.EntryAt(16)->UseCount, 2);
  EXPECT_EQ(xfs.SetNumFormat(16, 14, true), 16);  // already holds it
  EXPECT_EQ(xfs.EntryAt(16)->UseCount, 2);

  // keepIndex moves the use from the starting XF to the new one.
  const int32_t percent = xfs.SetNumFormatText(16, u"0.0%", true);
  // The text is not built in, so it takes the first id after the built-in range, 164 = 0xA4.
  EXPECT_EQ(percent, 17);
  EXPECT_EQ(xfs.NumFormats().FormatText(164), u"0.0%");
  EXPECT_EQ(xfs.KeyAt(17), u"000000A41000020000000000000000000000020C001");
  EXPECT_EQ(xfs.EntryAt(16)->UseCount, 1);
  EXPECT_EQ(xfs.EntryAt(17)->UseCount, 1);
  EXPECT_EQ(xfs.GetNumFormatText(17), u"0.0%");
  EXPECT_FALSE(xfs.IsDateFormat(17));

  // A built-in text finds its id; the other fields of the XF stay.
  const int32_t fonted = xfs.SetFont(17, 3, true);
  EXPECT_EQ(xfs.KeyAt(fonted), u"000300A41000020000000000000000000000020C003");
  // The built-in id of h:mm is 20 = 0x14. The result is 19 because SetFont had already appended
  // 18; the slot of XF 17, whose only use was moved, is not taken again.
  EXPECT_EQ(xfs.SetNumFormatText(fonted, u"h:mm", true), 19);
  EXPECT_EQ(xfs.KeyAt(19), u"000300141000020000000000000000000000020C003");
  EXPECT_TRUE(xfs.IsDateFormat(19));
  EXPECT_EQ(xfs.GetFontIndex(19), 3);
}

TEST(XfListTest, DerivingFromAnIndexBeyondTheTable) {
  TXLSXFList xfs;
  xfs.AddDefaults();
  // Index 500 is read as XF 15, and the result is appended at 16, not put at 500.
  EXPECT_EQ(xfs.SetNumFormat(500, 2, true), 16);
  EXPECT_EQ(xfs.KeyAt(16), u"000000021000020000000000000000000000020C001");
  TXLSXFList empty;
  // With no XF to copy, the default cell key is the start, and font 1 and flag 0x02 are set in it.
  EXPECT_EQ(empty.SetFont(3, 1, false), 0);  // appended at position 0
  EXPECT_EQ(empty.KeyAt(0), u"000100001000020000000000000000000000020C002");
}

TEST(XfListTest, FontCompactIndexSkipsFileFontFour) {
  TXLSXFList xfs;
  for (int32_t i = 0; i < 7; ++i)
    xfs.Fonts().PutAt(i, u"00C8000000000000000000F" + std::u16string(1, u'0' + i));
  xfs.Fonts().ReleaseUse(5);
  xfs.Fonts().Compact();
  // The numbers are file index plus 1, with 0 for none. File index 4 is left out, so position 4
  // gets 5 + 1 = 6. Position 5 lost its only use and takes no number, so position 6 follows with
  // 7.
  const int32_t expected[] = {1, 2, 3, 4, 6, 0, 7};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(xfs.Fonts().CompactIndex(i), expected[i]) << i;
  EXPECT_EQ(xfs.Fonts().CompactIndex(9), 0);
}

}  // namespace
}  // namespace tarnwick
