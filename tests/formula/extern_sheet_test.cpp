// The external sheet table: registration by number, name and position,
// resolution through the sheet callbacks, the EXTERNSHEET record and the
// save order.
#include "formula/extern_sheet.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "formula/extern_sheet_record.h"
#include "formula_test_support.h"

namespace tarnwick {
namespace {

using test::BlobOf;
using test::FakeSheets;

// Exercises TXLSExternSheet, which gives numbers to sheet ranges and resolves them through
// callbacks. Entries come in from an EXTERNSHEET record, by name, by position or under a given
// number; GetSheetRange and GetSheetText then answer from the current state of FakeSheets, so the
// tests can rename, move or delete sheets in between. PrepareSave numbers the entries that still
// resolve, and the save index calls after it use those numbers.
std::vector<uint8_t> ExternSheetBody(const std::vector<std::array<uint16_t, 3>>& entries) {
  std::vector<uint8_t> bytes;
  auto word = [&](uint16_t v) {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  };
  // The body is a 16-bit count, then three words per entry: the workbook, the first and the last
  // sheet. Two entries take 2 + 2 * 6 = 14 bytes.
  word(static_cast<uint16_t>(entries.size()));
  for (const auto& e : entries)
    for (uint16_t v : e) word(v);
  return bytes;
}

TEST(ExternSheetTest, RecordEntriesRegisterOwnSheetsByEntryNumber) {
  FakeSheets sheets({u"Sheet1", u"Sheet2", u"Sheet3"});
  auto table = sheets.Table();
  // Sheets count from 0 in the record and from 1 in the table, and entries are numbered from 1:
  // the second entry {0, 1, 2} becomes number 2 for sheets 2 to 3.
  ASSERT_EQ(ReadExternSheetEntries(*BlobOf(ExternSheetBody({{0, 0, 0}, {0, 1, 2}})), *table), 1);

  int32_t first = 0, last = 0;
  ASSERT_EQ(table->GetSheetRange(1, first, last), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
  ASSERT_EQ(table->GetSheetRange(2, first, last), 1);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 3);
  std::u16string text;
  ASSERT_EQ(table->GetSheetText(2, text), 1);
  EXPECT_EQ(text, u"'Sheet2':'Sheet3'");
  ASSERT_EQ(table->GetSheetText(1, text), 1);
  EXPECT_EQ(text, u"'Sheet1'");
  EXPECT_EQ(table->GetSheetRange(3, first, last), -1);
}

TEST(ExternSheetTest, OtherWorkbookEntriesKeepTheirNumbersUnassigned) {
  FakeSheets sheets({u"Sheet1", u"Sheet2"});
  auto table = sheets.Table();
  // The leading 1 points the first entry at another workbook. It cannot resolve here, yet it uses
  // up number 1, so the entry behind it is still number 2.
  ASSERT_EQ(ReadExternSheetEntries(*BlobOf(ExternSheetBody({{1, 0, 0}, {0, 1, 1}})), *table), 1);
  int32_t first = 0, last = 0;
  EXPECT_EQ(table->GetSheetRange(1, first, last), -1);
  ASSERT_EQ(table->GetSheetRange(2, first, last), 1);
  EXPECT_EQ(first, 2);
  // A new range gets a number above the highest registered one.
  EXPECT_EQ(table->FindOrAddByNames(u"Sheet1", u""), 3);
}

TEST(ExternSheetTest, ShortRecordBodiesFailAfterTheEntriesPresent) {
  FakeSheets sheets({u"Sheet1", u"Sheet2"});
  auto table = sheets.Table();
  std::vector<uint8_t> body = ExternSheetBody({{0, 0, 0}, {0, 1, 1}});
  // 13 of 14 bytes remain, which leaves the first entry whole and the second one byte short.
  body.resize(body.size() - 1);
  EXPECT_EQ(ReadExternSheetEntries(*BlobOf(body), *table), -1);
  int32_t first = 0, last = 0;
  EXPECT_EQ(table->GetSheetRange(1, first, last), 1);
  EXPECT_EQ(table->GetSheetRange(2, first, last), -1);
  EXPECT_EQ(ReadExternSheetEntries(*BlobOf({1}), *table), -1);
}

TEST(ExternSheetTest, SameRangeByNamesGivesTheSameNumberInEitherOrder) {
  FakeSheets sheets({u"Sheet1", u"Sheet2", u"Sheet3"});
  auto table = sheets.Table();
  const int32_t n = table->FindOrAddByNames(u"Sheet1", u"Sheet3");
  EXPECT_EQ(n, 1);
  EXPECT_EQ(table->FindOrAddByNames(u"Sheet1", u"Sheet3"), n);
  EXPECT_EQ(table->FindOrAddByNames(u"Sheet3", u"Sheet1"), n);
  EXPECT_EQ(table->FindOrAddByNames(u"Sheet2", u"Sheet2"), 2);
  // An empty or equal last name is a single sheet.
  EXPECT_EQ(table->FindOrAddByNames(u"Sheet2", u""), 2);
  EXPECT_EQ(table->FindOrAddByPositions(2, 2), 2);
  EXPECT_EQ(table->FindOrAddByPositions(3, 1), n);
  // Unknown names return -1 and take no number, in either place of a range.
  EXPECT_EQ(table->FindOrAddByNames(u"Nope", u""), -1);
  EXPECT_EQ(table->FindOrAddByNames(u"Sheet1", u"Nope"), -1);
  EXPECT_EQ(table->HighestNumber(), 2);
}

TEST(ExternSheetTest, EntriesFollowRenamedMovedAndDeletedSheets) {
  FakeSheets sheets({u"Sheet1", u"Sheet2", u"Sheet3"});
  auto table = sheets.Table();
  const int32_t n = table->FindOrAddByNames(u"Sheet2", u"");
  sheets.Rename(2, u"Renamed");
  std::u16string text;
  ASSERT_EQ(table->GetSheetText(n, text), 1);
  EXPECT_EQ(text, u"'Renamed'");

  const int32_t range = table->FindOrAddByNames(u"Sheet1", u"Sheet3");
  // The entry follows its two sheets, not their old positions 1 and 3. Both have moved, so the
  // range is now 2 to 3 and its text begins with Sheet3.
  sheets.Move(1, 3);  // Renamed, Sheet3, Sheet1
  int32_t first = 0, last = 0;
  ASSERT_EQ(table->GetSheetRange(range, first, last), 1);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 3);
  ASSERT_EQ(table->GetSheetText(range, text), 1);
  EXPECT_EQ(text, u"'Sheet3':'Sheet1'");

  // This removes Renamed, the only sheet of the first entry. The range keeps both its end sheets
  // and still resolves.
  sheets.Delete(1);
  EXPECT_EQ(table->GetSheetRange(n, first, last), -1);
  EXPECT_EQ(table->GetSheetText(n, text), -1);
  EXPECT_EQ(table->GetSheetRange(range, first, last), 1);
}

TEST(ExternSheetTest, NamesAreAlwaysQuotedAndEmptyNamesFail) {
  FakeSheets sheets({u"My Sheet", u"Two"});
  auto table = sheets.Table();
  const int32_t one = table->FindOrAddByNames(u"My Sheet", u"");
  const int32_t both = table->FindOrAddByNames(u"My Sheet", u"Two");
  std::u16string text;
  ASSERT_EQ(table->GetSheetText(one, text), 1);
  EXPECT_EQ(text, u"'My Sheet'");
  ASSERT_EQ(table->GetSheetText(both, text), 1);
  EXPECT_EQ(text, u"'My Sheet':'Two'");

  // A sheet whose name became empty still resolves but has no text.
  sheets.Rename(2, u"");
  int32_t first = 0, last = 0;
  EXPECT_EQ(table->GetSheetRange(both, first, last), 1);
  EXPECT_EQ(table->GetSheetText(both, text), -1);
  // With an empty last name the entry covers the first sheet alone.
  ASSERT_EQ(table->RegisterAt(6, 1, 2), 6);
  // Entry 6 was registered for positions 1 to 2 when the second name was already empty, which
  // makes the first sheet its last as well.
  ASSERT_EQ(table->GetSheetRange(6, first, last), 1);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 1);
  sheets.Rename(1, u"");
  EXPECT_EQ(table->GetSheetText(one, text), -1);
}

TEST(ExternSheetTest, GivenNumbersOverwriteAndMayRepeatARange) {
  FakeSheets sheets({u"Sheet1", u"Sheet2"});
  auto table = sheets.Table();
  EXPECT_EQ(table->RegisterAt(4, 1, 1), 4);
  EXPECT_EQ(table->RegisterAt(2, 1, 1), 2);
  EXPECT_EQ(table->HighestNumber(), 4);
  // The range index names the last one registered.
  EXPECT_EQ(table->FindOrAddByPositions(1, 1), 2);
  EXPECT_EQ(table->RegisterAt(4, 2, 2), 4);
  int32_t first = 0, last = 0;
  ASSERT_EQ(table->GetSheetRange(4, first, last), 1);
  EXPECT_EQ(first, 2);
  // There is no sheet 9, so nothing is registered and 7 does not become the highest number.
  EXPECT_EQ(table->RegisterAt(7, 9, 9), -1);
  EXPECT_EQ(table->HighestNumber(), 4);
}

TEST(ExternSheetTest, UnboundCallbacksResolveNothing) {
  TXLSExternSheet table;
  EXPECT_EQ(table.FindOrAddByNames(u"Sheet1", u""), -1);
  EXPECT_EQ(table.RegisterAt(1, 1, 1), -1);
  int32_t first = 0, last = 0;
  EXPECT_EQ(table.GetSheetRange(1, first, last), -1);
  EXPECT_EQ(table.GetSaveIndex(1), -1);
}

TEST(ExternSheetTest, PrepareSaveNumbersResolvableEntriesInKeyOrder) {
  FakeSheets sheets({u"Sheet1", u"Sheet2", u"Sheet3", u"Sheet4"});
  auto table = sheets.Table();
  // Twelve entries; those naming Sheet4 stop resolving once it is deleted.
  for (int32_t n = 1; n <= 12; ++n) table->RegisterAt(n, 1 + n % 4, 1 + n % 4);
  // 1 + n % 4 is 4 for n = 3, 7 and 11, so three of the twelve entries lose their sheet and nine
  // are left to number.
  sheets.Delete(4);
  table->PrepareSave();

  int32_t place = 0;
  // The expected order is taken from Keys(), which gives the numbers as text. The conditional
  // operator evaluates ++place only for entries that resolve, so save indexes must run from 1
  // without gaps.
  for (const std::string& key : table->Keys()) {
    const int32_t number = std::stoi(key);
    const bool resolves = 1 + number % 4 != 4;
    EXPECT_EQ(table->GetSaveIndex(number), resolves ? ++place : -1) << number;
    int32_t first = 0, last = 0;
    if (resolves) {
      ASSERT_EQ(table->GetSheetRangeBySaveIndex(place, first, last), 1);
      EXPECT_EQ(first, 1 + number % 4);
    }
  }
  EXPECT_EQ(place, 9);
  int32_t first = 0, last = 0;
  EXPECT_EQ(table->GetSheetRangeBySaveIndex(10, first, last), -1);
  EXPECT_EQ(table->GetSheetRangeBySaveIndex(0, first, last), -1);
  EXPECT_EQ(table->GetSaveIndex(13), -1);
}

}  // namespace
}  // namespace tarnwick
