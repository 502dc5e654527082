// The date test of an XF is remembered per XF index; every change to the XF
// keys or to the style table that could change an answer must be seen.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarnwick
