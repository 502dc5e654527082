// Reading real workbooks written by LibreOffice (BIFF8), Gnumeric (BIFF8
// and BIFF5/7) and xlwt: sheet lists, formats, protection, the palette, the
// date system, encryption, and the cells' values compared as tables.
#include <gtest/gtest.h>

#include "model/string_table.h"
#include "styles/xf_list.h"
#include "workbook_reader/read_helpers.h"

namespace tarnwick::test {
namespace {

// Sheets are numbered from 1 to Count(), so a workbook without sheets gives an empty list.
std::vector<std::u16string> SheetNames(const ReadOutcome& read) {
  std::vector<std::u16string> names;
  for (int i = 1; i <= read.Count(); ++i) names.push_back(read.Sheet(i).Name());
  return names;
}

// Takes row and column counted from 1, as ValueAt and RowValues do, and shifts them for
// GetEffectiveXF, which counts from 0: row 3, column 10 (J3) is looked up as 2, 9.
std::u16string FormatOf(IXLSWorksheet& sheet, int row, int col) {
  return sheet.Workbook().Styles().GetNumFormatText(sheet.GetEffectiveXF(row - 1, col - 1));
}

// Judges by the cell's number format and not by its value, with the same shift from 1-based to
// 0-based positions as FormatOf.
bool IsDate(IXLSWorksheet& sheet, int row, int col) {
  return sheet.Workbook().Styles().IsDateFormat(sheet.GetEffectiveXF(row - 1, col - 1));
}

// The board cells of rows 2 and 3 as every producer writes them; the
// producers differ only in K2 (an empty text constant). L3 holds =LEN(I2).
// clang-format off
std::vector<std::string> BoardRow2(const std::string& k2) {
  // Columns A to P, with the kind of value before the colon and Null for a cell without one. O2 is
  // a date with a time: the fraction 0.5729 of a day is 13:45.
  return {"n:12.5",   "n:1234",  "n:0.1",              "n:-7",
          "n:0.0001", "n:1e-05", "n:1e+20",            "n:0.3333333333333333",
          "s:Hello",  "s:AB",    k2,                   "Null",
          "b:TRUE",   "d:45366", "d:45366.572916666664", "n:0.3333333333333333"};
}

const std::vector<std::string> kBoardRow3 = {
    "n:1246.5", "n:1246.6", "n:25.1",              "a:AB",
    "d:45367",  "b:FALSE",  "d:0.5729166666666666", "s:=A2",
    "n:0",      "Null",     "s:Hello",             "n:5",
    "n:7",      "a:Big",    "a:",                  "n:3.14159"};
// clang-format on

struct BoardCase {
  const char* file;
  // 1 stands for a BIFF5/7 workbook and 2 for BIFF8.
  int format;
  // What K2 reads: "Null" where the cell has no value, "s:" where it holds an empty text.
  const char* k2;
};

class BoardFixture : public testing::TestWithParam<BoardCase> {};

TEST_P(BoardFixture, ReadsTheBoardRowsAsTheProducerShowsThem) {
  const BoardCase& c = GetParam();
  ReadOutcome read = ReadFixture(c.file);
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(read.format, c.format);
  EXPECT_EQ(read.Book().LoadedFormat(), c.format);
  // Stops the test here, since Sheet(1) below needs a sheet.
  ASSERT_EQ(read.Count(), 1);
  IXLSWorksheet& board = read.Sheet(1);
  EXPECT_EQ(board.Name(), u"Board");
  EXPECT_EQ(RowValues(board, 2, 1, 16), BoardRow2(c.k2));
  EXPECT_EQ(RowValues(board, 3, 1, 16), kBoardRow3);
  EXPECT_TRUE(IsDate(board, 2, 14));
  EXPECT_FALSE(IsDate(board, 2, 1));
  // J3 reads as Null in the row above, yet its number format must still be found.
  EXPECT_EQ(FormatOf(board, 3, 10), u"0.00");
}

INSTANTIATE_TEST_SUITE_P(Producers, BoardFixture,
                         testing::Values(BoardCase{"lo_board.xls", 2, "Null"},
                                         BoardCase{"xlwt_board.xls", 2, "Null"},
                                         BoardCase{"gnumeric_biff8_board.xls", 2, "s:"},
                                         BoardCase{"gnumeric_biff5_board.xls", 1, "s:"}));

TEST(FixtureWorkbooks, ThreeSheetsKeepNamesOrderActiveTabProtectionAndFormats) {
  struct Case {
    const char* file;
    int format;
    int palette_index;  // colour index holding #123456
    // 0 means that the sheet carries no password hash and is expected to be unprotected.
    uint16_t formats_hash;
  };
  for (const Case& c : {Case{"lo_three_sheets.xls", 2, 49, 0xCC1A},
                        Case{"gnumeric_biff5_three_sheets.xls", 1, 56, 0}}) {
    SCOPED_TRACE(c.file);
    ReadOutcome read = ReadFixture(c.file);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(read.format, c.format);
    EXPECT_EQ(SheetNames(read), (std::vector<std::u16string>{u"Formats", u"Hidden", u"Locked"}));
    // The next line uses the pointer, so a null has to end the test. The active sheet is the third
    // one, which a reader that simply takes the first would miss.
    ASSERT_NE(read.Book().ActiveSheet(), nullptr);
    EXPECT_EQ(read.Book().ActiveSheet()->Name(), u"Locked");

    IXLSWorksheet& formats = read.Sheet(1);
    EXPECT_EQ(RowValues(formats, 2, 1, 5),
              (std::vector<std::string>{"d:45366", "n:1.5", "n:1234.5", "d:7", "n:1"}));
    EXPECT_EQ(ValueAt(formats, 3, 1), "s:Formats");
    EXPECT_TRUE(IsDate(formats, 2, 1));
    EXPECT_FALSE(IsDate(formats, 2, 2));
    EXPECT_EQ(FormatOf(formats, 2, 2), u"0.000");
    // The colour value holds red in its lowest byte: #123456 has red 12, green 34 and blue 56,
    // which gives 0x563412.
    EXPECT_EQ(read.Book().GetColor(c.palette_index), 0x563412);

    // A password hash makes the sheet protected with that hash; PROTECT
    // followed by a PASSWORD of 0 leaves it unprotected.
    EXPECT_EQ(formats.Protection().Protected, c.formats_hash != 0);
    EXPECT_EQ(formats.Protection().PasswordHash, c.formats_hash);
    EXPECT_FALSE(read.Sheet(3).Protection().Protected);
    // Protection of the workbook is kept apart from that of its sheets: the first file has a
    // protected sheet in an unprotected workbook.
    EXPECT_FALSE(read.Book().Protection().Protected);

    // The hidden sheet reads like a visible one.
    EXPECT_EQ(ValueAt(read.Sheet(2), 2, 1), "s:hidden");
    EXPECT_EQ(ValueAt(read.Sheet(3), 2, 1), "s:locked");
  }
}

// The chart sheet comes first in the workbook but is not counted, so Sheet(1) is the worksheet
// behind it.
TEST(FixtureWorkbooks, ChartSheetBeforeTheWorksheetIsLeftOut) {
  for (const char* file :
       {"gnumeric_chart_sheet_first.xls", "gnumeric_biff5_chart_sheet_first.xls"}) {
    SCOPED_TRACE(file);
    ReadOutcome read = ReadFixture(file);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(SheetNames(read), std::vector<std::u16string>{u"Data"});
    IXLSWorksheet& data = read.Sheet(1);
    EXPECT_EQ(RowValues(data, 2, 1, 2), (std::vector<std::string>{"n:12.5", "n:3"}));
    EXPECT_EQ(RowValues(data, 3, 1, 3), (std::vector<std::string>{"s:Hello", "n:6", "Null"}));
  }
}

// A sheet without cells keeps its number. If it were dropped, Data would move from 2 to 1 and
// anything that picks a sheet by number would read the wrong one.
TEST(FixtureWorkbooks, EmptyFirstSheetStaysFirst) {
  for (const char* file : {"lo_empty_first_sheet.xls", "xlwt_empty_first_sheet.xls"}) {
    SCOPED_TRACE(file);
    ReadOutcome read = ReadFixture(file);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(SheetNames(read), (std::vector<std::u16string>{u"Empty", u"Data"}));
    EXPECT_EQ(read.Sheet(1).CellHeap().CellCount(), 0u);
    EXPECT_EQ(RowValues(read.Sheet(2), 2, 1, 2), (std::vector<std::string>{"s:Second", "n:42"}));
  }
}

// The two date systems lie 1462 days apart, so a day stored as 43904 in a 1904 workbook is 45366
// in the 1900 system. B2 holds that same 43904 as a plain number, which shows that the shift
// depends on the cell being a date.
TEST(FixtureWorkbooks, Date1904WorkbookShowsTheProducersDates) {
  for (const char* file : {"lo_date1904.xls", "xlwt_date1904.xls"}) {
    SCOPED_TRACE(file);
    ReadOutcome read = ReadFixture(file);
    ASSERT_EQ(read.result, 1);
    EXPECT_TRUE(read.Book().Date1904());
    IXLSWorksheet& dates = read.Sheet(1);
    // 15 March 2024 is 45366 in the 1900 system; the plain number stays.
    EXPECT_EQ(RowValues(dates, 2, 1, 2), (std::vector<std::string>{"d:45366", "n:43904"}));
    EXPECT_EQ(ValueAt(dates, 3, 1), "d:45367");
  }
}

TEST(FixtureWorkbooks, EncryptedWorkbooksAreRefusedWithoutSheets) {
  for (const char* file : {"lo_password_secret.xls"}) {
    SCOPED_TRACE(file);
    ReadOutcome read = ReadFixture(file);
    // The workbook object can still be asked after a refused read. It has to look as if nothing
    // was loaded: no sheets, no active sheet, format 0 and an empty file name.
    EXPECT_EQ(read.result, kReadEncrypted);
    EXPECT_EQ(read.Count(), 0);
    EXPECT_EQ(read.Book().ActiveSheet(), nullptr);
    // A failed read sets no format and no file name.
    EXPECT_EQ(read.Book().FileFormat(), 0);
    EXPECT_EQ(read.Book().FileName(), "");
  }
}

TEST(FixtureWorkbooks, UnencryptedTwinReadsPlainly) {
  ReadOutcome read = ReadFixture("lo_structure_unprotected.xls");
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& guarded = read.Sheet(1);
  EXPECT_EQ(RowValues(guarded, 2, 1, 3), (std::vector<std::string>{"s:Hello", "n:12.5", "n:25"}));
  EXPECT_EQ(ValueAt(guarded, 3, 1), "d:45366");
  // A successful read records the full path it was given, in contrast to the empty name after a
  // refused one.
  EXPECT_EQ(read.Book().FileName(), FixturePath("lo_structure_unprotected.xls"));
}

TEST(FixtureWorkbooks, SharedFormulasGetTheirValues) {
  ReadOutcome read = ReadFixture("lo_shared_formulas.xls");
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& shared = read.Sheet(1);
  std::vector<std::string> row2, row3;
  // Column 1 expects 2 and 4, column 16 expects 32 and 64. A shared formula expanded with the
  // wrong column offset would repeat a neighbour's value.
  for (int col = 1; col <= 16; ++col) {
    row2.push_back("n:" + std::to_string(2 * col));
    row3.push_back("n:" + std::to_string(4 * col));
  }
  EXPECT_EQ(RowValues(shared, 2, 1, 16), row2);
  EXPECT_EQ(RowValues(shared, 3, 1, 16), row3);
  // R20 is 2 to the power of 19, one less than its row number. S2 to S6 follow the same rule, from
  // x2 in row 2 to x32 in row 6, and also cover formulas that give a text.
  EXPECT_EQ(ValueAt(shared, 20, 18), "n:524288");
  std::vector<std::string> texts;
  for (int row = 2; row <= 6; ++row) texts.push_back(ValueAt(shared, row, 19));
  EXPECT_EQ(texts, (std::vector<std::string>{"a:x2", "a:x4", "a:x8", "a:x16", "a:x32"}));
}

TEST(FixtureWorkbooks, MergedAreasCoverTheirCells) {
  ReadOutcome read = ReadFixture("lo_merged.xls");
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& merged = read.Sheet(1);
  // Only the top left cell of the merged A2:C2 has a value. D2 lies just outside and keeps its
  // own.
  EXPECT_EQ(RowValues(merged, 2, 1, 4),
            (std::vector<std::string>{"s:Merged", "Null", "Null", "n:4"}));
  // E3 holds 42 while F3, E4 and F4 read as Null; G3 is the first cell to the right of them.
  EXPECT_EQ(RowValues(merged, 3, 5, 7), (std::vector<std::string>{"n:42", "Null", "s:after"}));
  EXPECT_EQ(RowValues(merged, 4, 5, 6), (std::vector<std::string>{"Null", "Null"}));
  EXPECT_EQ(merged.CellHeap().MergedAreas().Count(), 2);
  EXPECT_TRUE(merged.GetRange(2, 1, 2, 3)->MergeCells());
}

// An embedded chart is a substream inside the worksheet; what the sheet
// holds after it is still read.
TEST(FixtureWorkbooks, RecordsAfterAnEmbeddedChartAreRead) {
  {
    // The chart ends with an EOF record of its own. Taken for the end of the worksheet, it would
    // cut off the rest, so merged areas and a comment are checked as well as the cells.
    ReadOutcome read = ReadFixture("gnumeric_embedded_chart.xls");
    ASSERT_EQ(read.result, 1);
    IXLSWorksheet& data = read.Sheet(1);
    EXPECT_EQ(RowValues(data, 2, 1, 4), (std::vector<std::string>{"n:20", "Null", "n:22", "n:23"}));
    EXPECT_EQ(RowValues(data, 3, 1, 4), (std::vector<std::string>{"n:30", "n:31", "n:32", "n:33"}));
    EXPECT_EQ(data.CellHeap().MergedAreas().Count(), 2);
    EXPECT_TRUE(data.GetRange(5, 1, 5, 2)->MergeCells());
    EXPECT_EQ(CommentAt(data, 3, 3), "note on C3");
  }
  {
    ReadOutcome read = ReadFixture("lo_embedded_chart.xls");
    ASSERT_EQ(read.result, 1);
    IXLSWorksheet& data = read.Sheet(1);
    EXPECT_EQ(data.Name(), u"Chart data");
    EXPECT_EQ(ValueAt(data, 1, 1), "s:Label");
    EXPECT_EQ(RowValues(data, 3, 1, 4), (std::vector<std::string>{"n:30", "n:31", "n:32", "n:33"}));
    EXPECT_TRUE(data.GetRange(5, 1, 5, 2)->MergeCells());
    EXPECT_EQ(CommentAt(data, 2, 2), "note on B2");
  }
}

TEST(FixtureWorkbooks, CommentsCarryTheirTexts) {
  struct Case {
    const char* file;
    // Differs by file: the Greek letters are expected from the LibreOffice workbook alone.
    const char* c3;
  };
  for (const Case& c : {Case{"lo_comments.xls", "Zweite Notiz äöü αβ"},
                        Case{"gnumeric_biff8_comments.xls", "Zweite Notiz äöü"},
                        Case{"gnumeric_biff5_comments.xls", "Zweite Notiz äöü"}}) {
    SCOPED_TRACE(c.file);
    ReadOutcome read = ReadFixture(c.file);
    ASSERT_EQ(read.result, 1);
    IXLSWorksheet& notes = read.Sheet(1);
    EXPECT_EQ(CommentAt(notes, 2, 1), "First note");
    EXPECT_EQ(CommentAt(notes, 3, 3), c.c3);
    EXPECT_EQ(CommentAt(notes, 2, 5), "Line one\nLine two");
    EXPECT_EQ(CommentAt(notes, 3, 7), "Note on an empty cell");
    // B2 has no comment, and CommentAt says so with this text, which keeps it distinct from a
    // comment that is empty.
    EXPECT_EQ(CommentAt(notes, 2, 2), "no comment");
    EXPECT_EQ(RowValues(notes, 2, 1, 1), std::vector<std::string>{"s:Hello"});
    EXPECT_EQ(ValueAt(notes, 3, 3), "n:42");
    // The comment on G3 must not give the cell a value.
    EXPECT_EQ(ValueAt(notes, 3, 7), "Null");
  }
}

TEST(FixtureWorkbooks, NumberRecordsOfEveryKind) {
  for (const char* file : {"lo_numbers_rk.xls", "xlwt_numbers_rk.xls"}) {
    SCOPED_TRACE(file);
    ReadOutcome read = ReadFixture(file);
    ASSERT_EQ(read.result, 1);
    IXLSWorksheet& numbers = read.Sheet(1);
    // BIFF can pack a number into a four-byte RK value, either a signed 30-bit integer or the
    // upper bits of a double, optionally divided by 100. So 0.01 can be stored as 1 / 100, and
    // 123456789 is below the integer limit of 536870911, while 1073741824 is above it and
    // 3.14159265358979 needs a full double.
    EXPECT_EQ(RowValues(numbers, 2, 1, 13),
              (std::vector<std::string>{"n:1", "n:2", "n:3", "n:-4", "n:1.25", "n:0.01",
                                        "n:3.14159265358979", "n:123456789", "n:1073741824",
                                        "n:-0.5", "Null", "Null", "Null"}));
    EXPECT_EQ(RowValues(numbers, 3, 1, 9),
              (std::vector<std::string>{"n:42", "Null", "n:0.5", "Null", "n:-123.45", "Null",
                                        "n:1e-10", "Null", "Null"}));
    // Formatted blanks are cells.
    EXPECT_NE(numbers.CellHeap().GetCell(1, 12), nullptr);
    // FormatOf counts from 1 and GetCell from 0, so the line above looks at M2, this one at L2 and
    // the next at N2, the first position past the last cell of the row.
    EXPECT_EQ(FormatOf(numbers, 2, 12), u"0.00");
    EXPECT_EQ(numbers.CellHeap().GetCell(1, 13), nullptr);
  }
}

// The 900 texts take more than 27,000 bytes, while a BIFF8 record holds at most 8224, so the
// string table runs on through CONTINUE records. Latin texts can be stored with one byte per
// character, Greek and Japanese ones need two, so a reader has to follow the width across the
// breaks.
TEST(FixtureWorkbooks, SharedStringsAcrossContinueRecords) {
  ReadOutcome read = ReadFixture("lo_sst_continue.xls");
  ASSERT_EQ(read.result, 1);
  IXLSWorksheet& strings = read.Sheet(1);
  // Counted and checked once after the loop, because one mistake at a record break can spoil every
  // later text.
  int wrong = 0;
  for (int i = 0; i < 900; ++i) {
    char text[80];
    // The remainder by 3 picks the script: row 1 is Latin text 0000, row 2 Greek text 0001, row 3
    // Japanese text 0002, and so on. The number makes each text unique, so a text read into the
    // wrong row is noticed.
    if (i % 3 == 0)
      std::snprintf(text, sizeof text, "s:Latin text number %04d", i);
    else if (i % 3 == 1)
      std::snprintf(text, sizeof text, "s:Ελληνικά %04d αβγ", i);
    else
      std::snprintf(text, sizeof text, "s:漢字テスト %04d 文字列", i);
    if (ValueAt(strings, i + 1, 1) != text) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
  // One reference for each of the 900 cells.
  EXPECT_EQ(read.Book().Strings().TotalReferences(), 900u);
}

// A compound document can hold storages inside its root, and an embedded workbook there has a
// workbook stream of its own. The text "Outer" shows that the root's stream was the one read.
TEST(FixtureWorkbooks, TheRootWorkbookStreamIsRead) {
  ReadOutcome read = ReadFixture("lo_ole_storage.xls");
  ASSERT_EQ(read.result, 1);
  EXPECT_EQ(RowValues(read.Sheet(1), 2, 1, 2), (std::vector<std::string>{"s:Outer", "n:1"}));
}

}  // namespace
}  // namespace tarnwick::test
