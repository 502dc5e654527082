// The date test of an XF is remembered per XF index; every change to the XF
// keys, the style table or the number formats that could change an answer
// must be seen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "styles/hex_key.h"
#include "styles/xf_key.h"
#include "styles/xf_list.h"

namespace tarnwick {
namespace {

constexpr int32_t kDateFormat = 14;  // built-in m/d/yy

// The default cell XF with another number format, own-attribute flags and
// parent.
std::u16string CellKey(uint32_t format, uint32_t ownFlags, uint32_t parent = 0) {
  std::u16string key(xf_key::kDefaultCell);
  WriteHexField(key, xf_key::kNumFormat, format);
  WriteHexField(key, xf_key::kOwnFlags, ownFlags);
  WriteHexField(key, xf_key::kParent, parent);
  return key;
}

TEST(DateFormatMemo, XFAddedAfterTheQuestionIsAskedAgain) {
  TXLSXFList xfs;
  xfs.AddDefaults();
  const int32_t next = xfs.Count();
  EXPECT_FALSE(xfs.IsDateFormat(next));  // beyond the table: XF 15's answer
  ASSERT_EQ(xfs.SetNumFormat(15, kDateFormat, false), next);
  EXPECT_TRUE(xfs.IsDateFormat(next));
  xfs.PutAt(next, CellKey(0, xf_key::kOwnNumFormat));
  EXPECT_FALSE(xfs.IsDateFormat(next));
}

TEST(DateFormatMemo, AnswerTakenFromTheParentFollowsIt) {
  TXLSXFList xfs;
  xfs.AddDefaults();
  EXPECT_FALSE(xfs.IsDateFormat(15));
  EXPECT_FALSE(xfs.IsDateFormat(0));  // index 0 stands for XF 15
  // XF 15 has no number format of its own: XF 0's counts.
  xfs.PutAt(0, CellKey(kDateFormat, 0));
  EXPECT_TRUE(xfs.IsDateFormat(15));
  EXPECT_TRUE(xfs.IsDateFormat(0));
  xfs.Clear();
  EXPECT_FALSE(xfs.IsDateFormat(15));
}

TEST(DateFormatMemo, AnswerTakenThroughAStyleFollowsTheStyleTable) {
  TXLSXFList xfs;
  xfs.AddDefaults();
  const int32_t cell = xfs.Count();
  const int32_t date_style_xf = cell + 1;
  xfs.PutAt(cell, CellKey(0, 0, 1));  // parent: the style at index 1
  xfs.PutAt(date_style_xf, CellKey(kDateFormat, 0));
  xfs.Styles().Clear();
  xfs.Styles().AddUserStyle(u"Plain", 0);
  EXPECT_FALSE(xfs.IsDateFormat(cell));  // no style 1: the parent is XF 0
  xfs.Styles().AddUserStyle(u"Dates", date_style_xf);
  ASSERT_EQ(xfs.Styles().XFAt(1), date_style_xf);
  EXPECT_TRUE(xfs.IsDateFormat(cell));
}

TEST(DateFormatMemo, AnswerFollowsTheFormatText) {
  TXLSXFList xfs;
  xfs.AddDefaults();
  const int32_t id = xfs.NumFormats().FindFormat(u"0.000");
  const int32_t xf = xfs.SetNumFormat(15, id, false);
  EXPECT_FALSE(xfs.IsDateFormat(xf));
  xfs.NumFormats().PutAt(id, u"dd.mm.yyyy");
  EXPECT_TRUE(xfs.IsDateFormat(xf));
  xfs.NumFormats().Clear();
  EXPECT_FALSE(xfs.IsDateFormat(xf));
  xfs.NumFormats().Add(u"hh:mm");  // takes the cleared id back
  ASSERT_EQ(xfs.NumFormats().FindFormat(u"hh:mm"), id);
  EXPECT_TRUE(xfs.IsDateFormat(xf));
  // A fresh format table: the XF is gone, and XF 15's answer counts.
  xfs.Reset();
  EXPECT_FALSE(xfs.IsDateFormat(xf));
}

// Each change after an answer was given and remembered must be seen at
// once: the remembered answer is dropped and the new one is what a table
// built that way from the start would give.
TEST(DateFormatMemo, EveryKindOfChangeAfterAReadChangesTheAnswer) {
  struct TCase {
    const char* name;
    // Builds the tables and returns the XF index asked about.
    int32_t (*setup)(TXLSXFList&);
    void (*change)(TXLSXFList&, int32_t xf);
    bool before;
    bool after;
  };
  // An XF of its own number format, appended.
  static constexpr auto ownFormat = [](TXLSXFList& xfs, int32_t format) {
    const int32_t xf = xfs.Count();
    xfs.PutAt(xf, CellKey(format, xf_key::kOwnNumFormat));
    return xf;
  };
  // An XF taking its format from the style at index 1, a date style.
  static constexpr auto styledCell = [](TXLSXFList& xfs) {
    const int32_t cell = xfs.Count();
    xfs.PutAt(cell, CellKey(0, 0, 1));
    xfs.PutAt(cell + 1, CellKey(kDateFormat, 0));
    xfs.Styles().Clear();
    xfs.Styles().AddUserStyle(u"Plain", 0);
    xfs.Styles().AddUserStyle(u"Dates", cell + 1);
    return cell;
  };
  // An XF of its own custom format "0.000" (not a date).
  static constexpr auto customFormat = [](TXLSXFList& xfs) {
    return ownFormat(xfs, xfs.NumFormats().FindFormat(u"0.000"));
  };
  const TCase cases[] = {
      {"key stored over the XF", [](TXLSXFList& xfs) { return ownFormat(xfs, 0); },
       [](TXLSXFList& xfs, int32_t xf) {
         xfs.PutAt(xf, CellKey(kDateFormat, xf_key::kOwnNumFormat));
       },
       false, true},
      {"key list cleared", [](TXLSXFList& xfs) { return ownFormat(xfs, kDateFormat); },
       [](TXLSXFList& xfs, int32_t) { xfs.Clear(); }, true, false},
      {"new base index", [](TXLSXFList& xfs) { return ownFormat(xfs, kDateFormat); },
       [](TXLSXFList& xfs, int32_t) { xfs.SetBaseIndex(1); }, true, false},
      {"new default key", [](TXLSXFList& xfs) { return xfs.Count() + 5; },
       [](TXLSXFList& xfs, int32_t) {
         xfs.SetDefaultKey(CellKey(kDateFormat, xf_key::kOwnNumFormat));
       },
       false, true},
      {"derived XF appended", [](TXLSXFList& xfs) { return xfs.Count(); },
       [](TXLSXFList& xfs, int32_t) { xfs.SetNumFormat(15, kDateFormat, false); }, false, true},
      {"style table cleared", styledCell, [](TXLSXFList& xfs, int32_t) { xfs.Styles().Clear(); },
       true, false},
      {"user style replaced", styledCell,
       [](TXLSXFList& xfs, int32_t) { xfs.Styles().AddUserStyle(u"Dates", 0); }, true, false},
      {"built-in style added",
       [](TXLSXFList& xfs) {
         const int32_t cell = styledCell(xfs);
         xfs.Styles().Clear();
         xfs.Styles().AddUserStyle(u"Plain", 0);
         return cell;
       },
       [](TXLSXFList& xfs, int32_t xf) { xfs.Styles().AddBuiltinStyle(3, xf + 1); }, false, true},
      {"format text stored", customFormat,
       [](TXLSXFList& xfs, int32_t) {
         xfs.NumFormats().PutAt(xfs.NumFormats().FindFormat(u"0.000"), u"dd.mm.yyyy");
       },
       false, true},
      {"format table cleared and refilled", customFormat,
       [](TXLSXFList& xfs, int32_t) {
         xfs.NumFormats().Clear();
         xfs.NumFormats().Add(u"mm:ss");  // takes the cleared id back
       },
       false, true},
      {"built-in format hidden", [](TXLSXFList& xfs) { return ownFormat(xfs, kDateFormat); },
       [](TXLSXFList& xfs, int32_t) { xfs.NumFormats().PutAt(kDateFormat, u"0.0"); }, true, false},
      {"tables reset", [](TXLSXFList& xfs) { return ownFormat(xfs, kDateFormat); },
       [](TXLSXFList& xfs, int32_t) { xfs.Reset(); }, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TXLSXFList xfs;
    xfs.AddDefaults();
    const int32_t xf = c.setup(xfs);
    EXPECT_EQ(xfs.KnownDateFormat(xf), -1);
    EXPECT_EQ(xfs.IsDateFormat(xf), c.before);
    EXPECT_EQ(xfs.KnownDateFormat(xf), c.before ? 1 : 0);
    c.change(xfs, xf);
    EXPECT_EQ(xfs.KnownDateFormat(xf), -1);
    EXPECT_EQ(xfs.IsDateFormat(xf), c.after);
    EXPECT_EQ(xfs.KnownDateFormat(xf), c.after ? 1 : 0);
  }
}

// Indexes no record can name are never remembered, and give IsDateFormat's
// answer all the same.
TEST(DateFormatMemo, IndexesBeyondTheMemoAreNotKnown) {
  TXLSXFList xfs;
  xfs.AddDefaults();
  xfs.PutAt(0, CellKey(kDateFormat, 0));
  for (const int32_t xf : {-1, 0x10000, INT32_MAX, INT32_MIN}) {
    SCOPED_TRACE(xf);
    EXPECT_TRUE(xfs.IsDateFormat(xf));  // XF 15's answer, from XF 0
    EXPECT_EQ(xfs.KnownDateFormat(xf), -1);
  }
}

// The number read's one-compare test gives what KnownDateFormat gives for
// an XF above 0, and false for 0 and below, whatever the memo holds: empty,
// learnt up to some index, or stale after a change.
TEST(DateFormatMemo, NotDateAbove0AgreesWithKnownDateFormat) {
  TXLSXFList xfs;
  xfs.AddDefaults();
  const int32_t date = xfs.SetNumFormat(15, kDateFormat, false);
  const int32_t plain = xfs.SetNumFormat(15, 2, false);  // 0.00
  const int32_t indexes[] = {INT32_MIN, -2,    -1,        0,      1,       15,
                             date,      plain, plain + 1, 0xFFFF, 0x10000, INT32_MAX};
  const auto agree = [&](const char* stage) {
    SCOPED_TRACE(stage);
    for (const int32_t xf : indexes) {
      SCOPED_TRACE(xf);
      EXPECT_EQ(xfs.KnownNotDateAbove0(xf), xf > 0 && xfs.KnownDateFormat(xf) == 0);
    }
  };
  agree("nothing learnt");
  for (const int32_t xf : {0, 15}) xfs.IsDateFormat(xf);
  agree("0 and 15 learnt");
  for (const int32_t xf : indexes) xfs.IsDateFormat(xf);
  agree("all learnt");
  EXPECT_TRUE(xfs.KnownNotDateAbove0(plain));
  EXPECT_FALSE(xfs.KnownNotDateAbove0(date));
  xfs.PutAt(plain, CellKey(kDateFormat, xf_key::kOwnNumFormat));
  agree("after a change");
  EXPECT_FALSE(xfs.KnownNotDateAbove0(plain));
  xfs.IsDateFormat(1);
  agree("relearnt in part");
}

}  // namespace
}  // namespace tarnwick
