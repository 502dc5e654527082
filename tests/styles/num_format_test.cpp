// Number formats: built-in texts, FORMAT records hiding them, FindFormat
// and the date test over every built-in id and over custom texts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/host_conversions.h"
#include "record_body.h"
#include "styles/date_format.h"
#include "styles/num_format_list.h"
#include "styles/xf_list.h"
#include "support/biff_builder.h"

namespace tarnwick {
namespace {

using test::BodyOf;
using test::ByteWriter;
using test::kBiff5;
using test::kBiff8;

// Body of a BIFF8 FORMAT record: 16-bit id, 16-bit character count, a flags byte of 0 for one byte
// per character, then the text. The text must therefore hold Latin-1 characters only.
std::vector<uint8_t> Biff8Format(uint16_t id, std::u16string_view text) {
  return ByteWriter().U16(id).U16(static_cast<uint16_t>(text.size())).U8(0).Latin1(text).Data();
}

TEST(NumFormatTest, BuiltinTextsAndEmptyIds) {
  const TXLSNumFormatList formats;
  const struct {
    int32_t id;
    std::u16string_view text;
  } cases[] = {
      {0, u"General"},
      {5, u"\"$\"#,##0_);(\"$\"#,##0)"},
      {13, u"# ?\?/??"},
      {14, u"M/D/YY"},
      {22, u"M/D/YY h:mm"},
      {23, u""},
      {36, u""},
      {41, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
      {42, u"_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)"},
      {43, u"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)"},
      {46, u"[h]:mm:ss"},
      {49, u"@"},
      {50, u""},
      {163, u""},
      {164, u""},
      {-1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(formats.FormatText(c.id), c.text);
  }
  // The count is one past the highest id the table covers, so with nothing added it already equals
  // the first custom id, although ids such as 50 and 163 have no text.
  EXPECT_EQ(formats.Count(), TXLSNumFormatList::kFirstCustomId);
}

TEST(NumFormatTest, FormatRecordHidesTheBuiltinText) {
  TXLSXFList xfs;
  xfs.AddDefaults();
  const int32_t dated = xfs.SetNumFormat(0, 14, false);
  // This call also fills the memo. Without it the last check would pass even if reading a record
  // failed to drop the remembered answer.
  ASSERT_TRUE(xfs.IsDateFormat(dated));  // remembered before the record

  EXPECT_EQ(xfs.ReadFormat(BodyOf(Biff8Format(14, u"0.0")), kBiff8), 1);
  EXPECT_EQ(xfs.NumFormats().FormatText(14), u"0.0");
  EXPECT_EQ(xfs.GetNumFormatText(dated), u"0.0");
  EXPECT_FALSE(xfs.IsDateFormat(dated));
}

TEST(NumFormatTest, FormatRecordsOfBothVersions) {
  TXLSXFList xfs;
  EXPECT_EQ(xfs.ReadFormat(BodyOf(Biff8Format(164, u"yyyy-mm-dd")), kBiff8), 1);
  EXPECT_EQ(
      xfs.ReadFormat(BodyOf(ByteWriter().U16(165).U16(2).U8(1).Utf16(u"\u00A30").Data()), kBiff8),
      1);
  // BIFF5 has an 8-bit count and no flags byte, so the same reader must choose the layout by the
  // version passed in.
  EXPECT_EQ(xfs.ReadFormat(BodyOf(ByteWriter().U16(170).U8(4).Latin1(u"0.0%").Data()), kBiff5), 1);
  EXPECT_EQ(xfs.NumFormats().FormatText(164), u"yyyy-mm-dd");
  EXPECT_EQ(xfs.NumFormats().FormatText(165), u"\u00A30");
  EXPECT_EQ(xfs.NumFormats().FormatText(170), u"0.0%");
  // Id 169 lies in the gap between the records for 165 and 170 and reads as empty.
  EXPECT_EQ(xfs.NumFormats().FormatText(169), u"");
  // A new text goes one past the highest id, 170 + 1 = 171; the gap from 166 to 169 is not filled.
  EXPECT_EQ(xfs.NumFormats().FindFormat(u"new"), 171);
}

TEST(NumFormatTest, ShortFormatRecordsReadOnlyTheirBytes) {
  TXLSXFList xfs;
  // The count says 50 characters, 3 are present.
  EXPECT_EQ(
      xfs.ReadFormat(BodyOf(ByteWriter().U16(200).U16(50).U8(0).Latin1(u"abc").Data()), kBiff8), 1);
  EXPECT_EQ(xfs.NumFormats().FormatText(200), u"abc");
  // One byte: id 0 (the word is not whole) with an empty text, which leaves
  // the built-in text of id 0 visible.
  EXPECT_EQ(xfs.ReadFormat(BodyOf({0x07}), kBiff8), 1);
  EXPECT_EQ(xfs.NumFormats().FormatText(0), u"General");
  EXPECT_EQ(xfs.NumFormats().FormatText(7), u"\"$\"#,##0.00_);(\"$\"#,##0.00)");
}

TEST(NumFormatTest, FindFormat) {
  TXLSNumFormatList formats;
  EXPECT_EQ(formats.FindFormat(u"0.00"), 2);
  EXPECT_EQ(formats.FindFormat(u"General"), 0);
  EXPECT_EQ(formats.FindFormat(u"_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)"), 42);
  EXPECT_EQ(formats.FindFormat(u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"), 41);
  EXPECT_EQ(formats.FindFormat(u"0.000"), 164);
  // The second request finds the text added by the first and must not use up another id.
  EXPECT_EQ(formats.FindFormat(u"0.000"), 164);
  EXPECT_EQ(formats.FindFormat(u"0.0000"), 165);
  EXPECT_EQ(formats.FormatText(165), u"0.0000");
  EXPECT_EQ(formats.Count(), 166);
  EXPECT_EQ(formats.FindFormat(u"general"), 166);  // case counts
}

TEST(NumFormatTest, FindFormatSeesTextsAsTheyAreNow) {
  TXLSNumFormatList formats;
  formats.PutAt(14, u"0.0");
  EXPECT_EQ(formats.FindFormat(u"0.0"), 14);
  // Id 14 no longer shows the built-in text, so it is added anew.
  EXPECT_EQ(formats.FindFormat(u"M/D/YY"), 164);
  // A text overwritten at its id is found where it is now, if anywhere.
  formats.PutAt(170, u"A");
  formats.PutAt(170, u"B");
  formats.PutAt(180, u"A");
  formats.PutAt(180, u"C");
  // Both ids that once held "A" now hold other texts, so it is added after the highest id: 180 + 1
  // = 181.
  EXPECT_EQ(formats.FindFormat(u"A"), 181);
  formats.PutAt(175, u"E");
  formats.PutAt(171, u"E");
  formats.PutAt(171, u"F");
  // "E" was stored at 175 and then at 171, and 171 was overwritten. A lookup that kept one id per
  // text, without checking or repairing it, would miss the copy still at 175.
  EXPECT_EQ(formats.FindFormat(u"E"), 175);
}

TEST(NumFormatTest, DateTestOverEveryBuiltinId) {
  const std::set<int32_t> dates = {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47};
  TXLSXFList xfs;
  xfs.AddDefaults();
  // No defaults are added here: the format table answers for built-in ids without any XF.
  TXLSXFList fresh;
  for (int32_t id = 0; id < TXLSNumFormatList::kFirstCustomId; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(fresh.NumFormats().IsDateFormat(id), dates.count(id) == 1);
    const int32_t xf = xfs.SetNumFormat(0, id, false);
    EXPECT_EQ(xfs.GetNumFormatIndex(xf), id);
    EXPECT_EQ(xfs.IsDateFormat(xf), dates.count(id) == 1);
  }
}

// The cases show a doubled d, h, m, s or y making a date, in either case of letter, while single
// letters do not: "d/m/y" fails and "dd" passes. Quoted text counts too, so the "ss" in "Pass" is
// enough.
TEST(NumFormatTest, DateTestOfCustomTexts) {
  const struct {
    std::u16string_view text;
    bool date;
  } cases[] = {
      {u"yyyy-mm-dd", true},
      {u"d/m/y", false},
      {u"h:m", false},
      {u"0.00 \"Pass\"", true},
      {u"[h]:mm:ss", true},
      {u"0.00", false},
      {u"dd", true},
      {u"Hh", true},
      {u"yY", true},
      {u"ss", true},
      {u"[Red]\"Mm\"0", true},
      {u"D-M-Y h:m:s", false},
      {u"\u00FF\u00FF", false},
      {u"", false},
      {u"General", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToAnsi(c.text));
    EXPECT_EQ(IsDateFormatText(c.text), c.date);
    TXLSXFList xfs;
    // The list is empty here, so deriving from XF 0 must work without stored defaults. The answer
    // through the XF must match the direct text test above.
    const int32_t xf = xfs.SetNumFormatText(0, c.text, false);
    EXPECT_EQ(xfs.IsDateFormat(xf), c.date);
  }
}

}  // namespace
}  // namespace tarnwick
