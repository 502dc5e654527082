/*
 * Checks the in-memory workbook model: defaults, palette, protection, sheet collection, cell
 * access, formula evaluation and reset. Tests that need a workbook build their own, either empty
 * through NewBook or with a sheet already in place through test::OneSheet, so they share no state
 * and can run in any order. Within a test the order of calls matters, because later expectations
 * rest on the sheets, ids and selection left by earlier steps. Sheet positions count from 1, while
 * ReadSheetCell, ForEachSheetCell and the fixture's Store take rows and columns from 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/calculator.h"
#include "formula/extern_sheet.h"
#include "model/protect.h"
#include "model_fixture.h"

namespace tarnwick {
namespace {

TXLSRef<TXLSWorkbook> NewBook() {
  return TXLSRef<TXLSWorkbook>(new TXLSWorkbook);
}

// Reads the names in tab order. Item takes positions from 1 to Count inclusive, so the loop bound
// is <=, and an empty collection gives an empty vector.
std::vector<std::u16string> Names(const IXLSWorkSheets& sheets) {
  std::vector<std::u16string> names;
  for (int i = 1; i <= sheets.Count(); ++i) names.push_back(sheets.Item(i)->Name());
  return names;
}

// Every sheet's Index matches its position.
void ExpectIndexesMatchPositions(const IXLSWorkSheets& sheets) {
  for (int i = 1; i <= sheets.Count(); ++i) EXPECT_EQ(sheets.Item(i)->Index(), i);
}

TEST(WorkbookTest, NewWorkbookDefaults) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  EXPECT_EQ(book->Worksheets().Count(), 0);
  EXPECT_EQ(book->ActiveSheet(), nullptr);
  // Colour indexes run from 1 to 56. An index just outside, such as 0, 57 or 58, also reads as 0,
  // so a result of 0 alone does not tell black from an invalid index.
  EXPECT_EQ(book->GetColor(1), 0);
  EXPECT_EQ(book->GetColor(2), 0xFFFFFF);
  EXPECT_EQ(book->GetColor(3), 0x0000FF);  // red
  EXPECT_EQ(book->GetColor(57), 0);
  EXPECT_EQ(book->GetColor(0), 0);
  EXPECT_EQ(book->GetColor(58), 0);
  // This index is far above 56, yet it gives kWindowTextColor and not the 0 that 57 and 58 give,
  // so a plain range check in GetColor would break it.
  EXPECT_EQ(book->GetColor(0x1EFF7), kWindowTextColor);
  EXPECT_EQ(book->CodePage(), 1252);
  EXPECT_EQ(book->SaveFormat(), 2);
  EXPECT_EQ(book->FileFormat(), 0);
  EXPECT_EQ(book->LoadedFormat(), 0);
  EXPECT_EQ(book->RecalcStamp(), 1u);
  EXPECT_EQ(book->SheetNamePrefix(), u"Sheet");
  EXPECT_FALSE(book->Protection().Protected);
  EXPECT_EQ(book->Calculator(), nullptr);
  EXPECT_EQ(book->MacroStorage(), nullptr);
  EXPECT_FALSE(book->Date1904());
  // A new workbook starts with 16 styles, whereas Reset leaves none, as the last test shows.
  EXPECT_EQ(book->Styles().Count(), 16);
  EXPECT_EQ(book->Close(), 1);
  EXPECT_EQ(book->Worksheets().Add()->Name(), u"Sheet1");  // still usable after Close
}

TEST(WorkbookTest, WorkbookDiesWithItsLastReference) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  // The second reference is held through the interface type, so the count has to be shared between
  // both pointer types for the workbook to outlive book.reset().
  TXLSRef<IXLSWorkbook> other = book;
  book.reset();
  EXPECT_EQ(other->Worksheets().Count(), 0);  // still alive
}

TEST(WorkbookTest, PaletteSetAndReset) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  book->SetColor(1, 0x123456);
  book->SetColor(56, 0x0000FF);
  // Neither 0 nor 57 is a valid index. The calls must be harmless, and index 0 still reads as 0
  // afterwards.
  book->SetColor(0, 0x111111);
  book->SetColor(57, 0x111111);
  EXPECT_EQ(book->GetColor(1), 0x123456);
  // Colour index n lives in palette entry n + 7, so index 1 is entry 8. Colours hold red in the
  // lowest byte: 0x123456 splits into red 0x56, green 0x34 and blue 0x12.
  EXPECT_EQ(book->Palette()[8], (TXLSColorEntry{0x56, 0x34, 0x12, 0}));
  EXPECT_EQ(book->GetColor(56), 0x0000FF);
  EXPECT_EQ(book->GetColor(0), 0);
  EXPECT_EQ(book->ResetColors(), 1);
  EXPECT_EQ(book->Palette(), DefaultPalette());
  // In the default palette the first eight entries repeat the next eight, which are the ones
  // colour indexes 1 to 8 reach.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(DefaultPalette()[i], DefaultPalette()[i + 8]);
  EXPECT_EQ(book->GetColor(8), 0xFFFF00);  // cyan
  EXPECT_EQ(book->GetColor(56), 0x333333);
}

TEST(ProtectTest, PasswordVerifier) {
  EXPECT_EQ(PasswordVerifier(""), 0);
  EXPECT_EQ(PasswordVerifier("abcdefghij"), 0xFEF1);
  EXPECT_NE(PasswordVerifier("a"), PasswordVerifier("b"));
}

TEST(ProtectTest, ProtectAndUnprotect) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  // A reference, not a copy, so the checks below see each change that Protect and Unprotect make.
  TXLSProtect& p = book->Protection();
  book->Protect("secret");
  EXPECT_TRUE(p.Protected);
  EXPECT_TRUE(p.HasPassword);
  EXPECT_EQ(p.PasswordHash, PasswordVerifier("secret"));
  book->Protect("other");  // refused: wrong password
  EXPECT_EQ(p.PasswordHash, PasswordVerifier("secret"));
  // Without a password, Unprotect fails on a workbook that has one. It succeeds further down,
  // where Protect was called without a password.
  EXPECT_FALSE(book->Unprotect());
  book->Unprotect("wrong");
  EXPECT_TRUE(p.Protected);
  book->Unprotect("secret");
  EXPECT_FALSE(p.Protected);
  EXPECT_FALSE(p.HasPassword);
  EXPECT_EQ(p.PasswordHash, 0);
  book->Protect();
  EXPECT_TRUE(p.Protected);
  EXPECT_FALSE(p.HasPassword);
  EXPECT_TRUE(book->Unprotect());
  EXPECT_FALSE(p.Protected);
}

TEST(WorkSheetsTest, AddNamesIdsAndActivation) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  IXLSWorkSheets& sheets = book->Worksheets();
  IXLSWorksheet* first = sheets.Add();
  sheets.Add();
  sheets.Add();
  EXPECT_EQ(Names(sheets), (std::vector<std::u16string>{u"Sheet1", u"Sheet2", u"Sheet3"}));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(sheets.Item(i)->SheetId(), i);
  // The first sheet added to an empty workbook becomes active and selected; the later additions do
  // not take that over.
  EXPECT_EQ(book->ActiveSheet(), first);
  EXPECT_TRUE(first->Selected());
  // Positions outside 1 to Count give nullptr, while failed lookups give -1 or an empty name. Name
  // lookup is case-sensitive, so "sheet2" does not find "Sheet2".
  EXPECT_EQ(sheets.Item(0), nullptr);
  EXPECT_EQ(sheets.Item(4), nullptr);
  EXPECT_EQ(sheets.IndexOf(u"Sheet2"), 2);
  EXPECT_EQ(sheets.IndexOf(u"sheet2"), -1);
  EXPECT_EQ(sheets.SheetIdOf(u"Sheet3"), 3);
  EXPECT_EQ(sheets.SheetIdOf(u"x"), -1);
  EXPECT_EQ(sheets.IndexOfSheetId(2), 2);
  EXPECT_EQ(sheets.IndexOfSheetId(9), -1);
  EXPECT_EQ(sheets.NameOfSheetId(3), u"Sheet3");
  EXPECT_EQ(sheets.NameOfSheetId(9), u"");
  ExpectIndexesMatchPositions(sheets);
}

TEST(WorkSheetsTest, RenamedFirstSheetMakesTheNextDefaultNameSkipIt) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  book->Worksheets().Add()->SetName(u"Sheet2");
  // The default name is not the lowest free one, since "Sheet1" is free here. With one sheet
  // present the next candidate is "Sheet2", which is taken, so the name moves on to "Sheet3".
  EXPECT_EQ(book->Worksheets().Add()->Name(), u"Sheet3");
}

TEST(WorkSheetsTest, SheetNameRules) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  IXLSWorksheet* a = book->Worksheets().Add();
  IXLSWorksheet* b = book->Worksheets().Add();
  struct Case {
    std::u16string name;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {std::u16string(31, u'x'), true},
      {std::u16string(32, u'x'), false},
      {u"Q1/Q2", false},
      {u"a[b", false},
      {u"a]b", false},
      {u"a:b", false},
      {u"a*b", false},
      {u"a?b", false},
      {u"a\\b", false},
      {u"Sheet1", false},  // the other sheet's name
      {u"sheet1", true},
      {u"Sheet2", true},  // its own name
      {u"", true},
      {u"Caf\u00e9 \u20ac", true},
  };
  for (const Case& c : cases) {
    TXLSWorkSheets& sheets = book->Sheets();
    // The 2 identifies sheet b, the one being renamed, so that its own current name does not count
    // as a duplicate.
    EXPECT_EQ(sheets.CheckSheetName(c.name, 2), c.accepted)
        << std::string(c.name.begin(), c.name.end());
    // Puts back a known name first. SetName leaves the old name in place when it refuses, so a
    // refusal shows as "Sheet2" and not as a name left from the previous case.
    b->SetName(u"Sheet2");
    b->SetName(c.name);
    EXPECT_EQ(b->Name(), c.accepted ? c.name : u"Sheet2");
  }
  EXPECT_EQ(a->Name(), u"Sheet1");
}

TEST(WorkSheetsTest, AddBeforeAndAfter) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  IXLSWorkSheets& sheets = book->Worksheets();
  IXLSWorksheet* one = sheets.Add();
  IXLSWorksheet* two = sheets.Add();
  IXLSWorksheet* added = sheets.AddBefore(1);
  EXPECT_EQ(sheets.Item(1), added);
  EXPECT_EQ(one->Index(), 2);
  EXPECT_EQ(two->Index(), 3);
  EXPECT_EQ(added->Name(), u"Sheet3");
  // The order is now Sheet3, Sheet1, Sheet2, so the sheet placed after Sheet1 gets position 3.
  EXPECT_EQ(sheets.AddAfter(u"Sheet1")->Index(), 3);
  // A position that matches no sheet appends: four sheets exist, so this one becomes the fifth and
  // the next the sixth. An unknown name does the same below.
  EXPECT_EQ(sheets.AddBefore(99)->Index(), 5);
  EXPECT_EQ(sheets.AddAfter(0)->Index(), 6);
  IXLSWorksheet* beforeTwo = sheets.AddBefore(two);
  EXPECT_EQ(beforeTwo->Index(), two->Index() - 1);
  IXLSWorksheet* afterOne = sheets.AddAfter(one);
  EXPECT_EQ(afterOne->Index(), one->Index() + 1);
  IXLSWorksheet* appended = sheets.AddBefore(u"nobody");
  EXPECT_EQ(appended->Index(), sheets.Count());
  // Before wins over After; several sheets stand in order of creation.
  IXLSWorksheet* last = sheets.Add(one, two, 3);
  // Adding several sheets returns the last one created. It stands directly before one, with the
  // sheet of the preceding id to its left.
  EXPECT_EQ(last->Index(), one->Index() - 1);
  EXPECT_EQ(sheets.Item(last->Index() - 1)->SheetId(), last->SheetId() - 1);
  // A count of zero or less adds nothing. The total of 12 below is 2 initial sheets, 7 single
  // additions and this group of 3.
  EXPECT_EQ(sheets.Add(nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(sheets.Add(nullptr, nullptr, -2, TXLSVariant::Wide(u"type")), nullptr);
  EXPECT_EQ(sheets.Count(), 12);
  ExpectIndexesMatchPositions(sheets);
  EXPECT_EQ(book->ActiveSheet(), one);
}

TEST(WorkSheetsTest, DeleteActivatesTheFirstSheetAndIdsAreNotReused) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  IXLSWorkSheets& sheets = book->Worksheets();
  sheets.Add();
  IXLSWorksheet* second = sheets.Add();
  IXLSWorksheet* third = sheets.Add();
  second->Activate();
  EXPECT_TRUE(second->Selected());
  EXPECT_FALSE(sheets.Item(1)->Selected());
  // Positions 0 and 4 are out of range for three sheets, and deleting them changes nothing.
  sheets.Delete(0);
  sheets.Delete(4);
  EXPECT_EQ(sheets.Count(), 3);
  sheets.Delete(2);  // the active one
  EXPECT_EQ(sheets.Count(), 2);
  EXPECT_EQ(book->ActiveSheet(), sheets.Item(1));
  EXPECT_EQ(third->Index(), 2);
  sheets.Delete(2);
  EXPECT_EQ(book->ActiveSheet(), sheets.Item(1));  // a sheet that was not active
  sheets.Delete(1);
  EXPECT_EQ(sheets.Count(), 0);
  EXPECT_EQ(book->ActiveSheet(), nullptr);
  IXLSWorksheet* fresh = sheets.Add();
  // Ids 1 to 3 were used by deleted sheets and are not given out again, but the default name
  // depends on the sheets present, so it starts over at "Sheet1".
  EXPECT_EQ(fresh->SheetId(), 4);
  EXPECT_EQ(fresh->Name(), u"Sheet1");
  EXPECT_EQ(book->ActiveSheet(), fresh);
}

TEST(WorksheetTest, SelectionTopLeftAndTabs) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  IXLSWorksheet* a = book->Worksheets().Add();
  IXLSWorksheet* b = book->Worksheets().Add();
  EXPECT_EQ(a->Selection()->Count(), 1);
  EXPECT_EQ(a->Cells().get(), a->Cells().get());
  EXPECT_EQ(a->Cells()->Count(), 65536 * 256);
  EXPECT_FALSE(a->Cells()->Counted());
  // Passing false adds b to the selected group and leaves a active; passing true, further down,
  // selects that sheet alone and activates it.
  b->SelectSheet(false);
  EXPECT_TRUE(a->Selected());
  EXPECT_TRUE(b->Selected());
  EXPECT_EQ(book->ActiveSheet(), a);
  b->Activate();  // already in the selected group: the group stays
  EXPECT_TRUE(a->Selected());
  EXPECT_EQ(book->ActiveSheet(), b);
  a->SelectSheet(true);
  EXPECT_FALSE(b->Selected());
  EXPECT_EQ(book->ActiveSheet(), a);
  b->SetFirstVisibleTab();
  // The tab index counts from 0, so the sheet at position 2 gives 1.
  EXPECT_EQ(book->FirstVisibleTab(), 1);
  // SetTopLeft counts rows and columns from 1, the getters from 0: (10, 3) reads back as 9 and 2.
  // The next two calls are out of range and leave that unchanged.
  a->SetTopLeft(10, 3);
  a->SetTopLeft(0, 257);
  a->SetTopLeft(65537, 0);
  EXPECT_EQ(a->FirstVisibleRow(), 9);
  EXPECT_EQ(a->FirstVisibleCol(), 2);
  a->SetTopLeft(65536, 256);
  EXPECT_EQ(a->FirstVisibleRow(), 65535);
  EXPECT_EQ(a->FirstVisibleCol(), 255);
  EXPECT_TRUE(a->ShowGridlines());
  EXPECT_EQ(a->Zoom(), 100);
  // ExistingPanes only reports, giving nullptr until Panes() has been called, which creates the
  // panes on first use.
  EXPECT_EQ(a->ExistingPanes(), nullptr);
  a->Panes().Frozen = true;
  ASSERT_NE(a->ExistingPanes(), nullptr);
}

TEST(WorkbookTest, ReadSheetCellBounds) {
  test::OneSheet s;
  s.Store(3, 4, TXLSVariant::Double(7));
  struct Case {
    int sheet, row, col, code;
    TXLSVariant value;
  };
  // Code 1 means the position is valid, even when the cell is empty and reads as Null. Code -1
  // means a bad sheet, row or column, and then the output value must stay as it was.
  for (const Case& c : std::vector<Case>{{1, 3, 4, 1, TXLSVariant::Double(7)},
                                         {1, 0, 0, 1, TXLSVariant::Null()},
                                         {0, 3, 4, -1, TXLSVariant::Wide(u"untouched")},
                                         {2, 3, 4, -1, TXLSVariant::Wide(u"untouched")},
                                         {1, -1, 0, -1, TXLSVariant::Wide(u"untouched")},
                                         {1, 65536, 0, -1, TXLSVariant::Wide(u"untouched")},
                                         {1, 0, 256, -1, TXLSVariant::Wide(u"untouched")},
                                         {1, 65535, 255, 1, TXLSVariant::Null()}}) {
    TXLSVariant value = TXLSVariant::Wide(u"untouched");
    EXPECT_EQ(s.book->ReadSheetCell(c.sheet, c.row, c.col, value), c.code)
        << c.sheet << " " << c.row << " " << c.col;
    EXPECT_EQ(value, c.value);
  }
}

TEST(WorkbookTest, ForEachSheetCellVisitsExistingCellsOnly) {
  test::OneSheet s;
  s.Store(10, 1, TXLSVariant::Double(1));
  s.Store(2, 200, TXLSVariant::Double(2));
  s.Store(65535, 0, TXLSVariant::Double(3));
  std::vector<std::pair<int, int>> seen;
  s.book->ForEachSheetCell(1, 0, 0, MaxRow, MaxCol, [&seen](int row, int col) {
    seen.emplace_back(row, col);
    return true;
  });
  // Cells come by row, not in the order they were stored: row 2 is visited before row 10 although
  // it was stored later.
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 200}, {10, 1}, {65535, 0}}));
  seen.clear();
  // Returning false from the callback ends the walk, so one cell is seen out of three.
  s.book->ForEachSheetCell(1, 0, 0, MaxRow, MaxCol, [&seen](int row, int col) {
    seen.emplace_back(row, col);
    return false;
  });
  EXPECT_EQ(seen.size(), 1u);
  // There is no sheet 2, so the callback must not run at all.
  s.book->ForEachSheetCell(2, 0, 0, MaxRow, MaxCol, [](int, int) {
    ADD_FAILURE();
    return true;
  });
}

TEST(WorkbookTest, EvaluateUsesTheActiveSheet) {
  test::OneSheet s;
  s.Store(0, 0, TXLSVariant::Double(4));
  EXPECT_EQ(s.book->Evaluate(u"A1*2"), TXLSVariant::Double(8));
  // A syntax error and a division by zero both come back as Null, so the caller cannot tell them
  // apart.
  EXPECT_TRUE(s.book->Evaluate(u"1+((").IsNull());
  EXPECT_TRUE(s.book->Evaluate(u"1/0").IsNull());
  TXLSRef<TXLSWorkbook> empty = NewBook();
  // Without any sheet, constants still evaluate, but a cell reference has nothing to resolve
  // against and gives Null.
  EXPECT_EQ(empty->Evaluate(u"2+3"), TXLSVariant::Double(5));
  EXPECT_TRUE(empty->Evaluate(u"A1").IsNull());
}

TEST(WorkbookTest, RecalcStampAdvancesWhenValuesChange) {
  test::OneSheet s;
  const uint32_t start = s.book->RecalcStamp();
  s.Store(0, 0, TXLSVariant::Double(1));
  EXPECT_EQ(s.book->RecalcStamp(), start + 1);
  s.Store(0, 0, TXLSVariant::Double(2));
  EXPECT_EQ(s.book->RecalcStamp(), start + 2);
  // A formula reads the new value once the stamp moved.
  s.Store(0, 1, TXLSVariant::Wide(u"=A1+1"));
  EXPECT_EQ(s.ValueAt(0, 1), TXLSVariant::Double(3));
  s.Store(0, 0, TXLSVariant::Double(10));
  // The formula cell was not stored again; the moved stamp alone makes it recalculate, from 2 + 1
  // to 10 + 1.
  EXPECT_EQ(s.ValueAt(0, 1), TXLSVariant::Double(11));
}

TEST(WorkbookTest, ExternSheetsResolveThroughTheSheetCollection) {
  TXLSRef<TXLSWorkbook> book = NewBook();
  book->Worksheets().Add();
  book->Worksheets().Add()->SetName(u"Data");
  const int32_t entry = book->ExternSheets().FindOrAddByNames(u"Sheet1", u"Data");
  ASSERT_GT(entry, 0);
  std::u16string text;
  EXPECT_EQ(book->ExternSheets().GetSheetText(entry, text), 1);
  EXPECT_EQ(text, u"'Sheet1':'Data'");
  book->Worksheets().Delete(2);
  int32_t first = 0, last = 0;
  // The entry number outlives the sheet it names. Once "Data" is deleted, the range no longer
  // resolves and the call reports -1.
  EXPECT_EQ(book->ExternSheets().GetSheetRange(entry, first, last), -1);
}

TEST(WorkbookTest, ResetReplacesWhatComesFromAFile) {
  test::OneSheet s;
  TXLSWorkbook& book = *s.book;
  s.Store(0, 0, TXLSVariant::Wide(u"text"));
  s.Store(0, 1, TXLSVariant::Wide(u"=A1"));
  book.Worksheets().Add();
  book.Protect("pw");
  book.SetColor(1, 0x010203);
  book.SetDate1904(true);
  book.SetFileFormat(2);
  book.SetFileName("old.xls");
  book.ExternSheets().FindOrAddByNames(u"Sheet1", u"");
  // Taken after the setup, whose stores advance the stamp, so the later comparison shows that
  // Reset itself does not move it.
  const uint32_t stamp = book.RecalcStamp();
  TXLSCalculator* calculator = book.Calculator();
  ASSERT_NE(calculator, nullptr);
  book.Reset();
  EXPECT_EQ(book.Worksheets().Count(), 0);
  EXPECT_EQ(book.ActiveSheet(), nullptr);
  EXPECT_FALSE(book.Protection().Protected);
  EXPECT_EQ(book.Strings().HighestIndex(), 0);
  EXPECT_EQ(book.Styles().Count(), 0);
  EXPECT_EQ(book.ExternSheets().HighestNumber(), 0);
  EXPECT_FALSE(book.Date1904());
  // Palette, file format, file name, stamp and calculator survive Reset; sheets, protection,
  // strings, styles, external sheets and the date system do not.
  EXPECT_EQ(book.GetColor(1), 0x010203);
  EXPECT_EQ(book.FileFormat(), 2);
  EXPECT_EQ(book.FileName(), "old.xls");
  EXPECT_EQ(book.RecalcStamp(), stamp);
  EXPECT_EQ(book.Calculator(), calculator);
  // Ids start again, and formulas work on the new external sheet table.
  IXLSWorksheet* sheet = book.Worksheets().Add();
  EXPECT_EQ(sheet->SheetId(), 1);
  book.Worksheets().Add()->SetName(u"Other");
  book.Worksheets().Item(2)->Cells()->Item(1, 1)->SetValue(TXLSVariant::Double(5));
  sheet->Cells()->Item(1, 1)->SetValue(TXLSVariant::Wide(u"=Other!A1*2"));
  // Cells()->Item counts from 1, so Item(1, 1) is A1: 5 on "Other" times 2 gives 10. The
  // calculator kept from before Reset must resolve the name through the new table.
  EXPECT_EQ(sheet->Cells()->Item(1, 1)->Value(), TXLSVariant::Double(10));
}

}  // namespace
}  // namespace tarnwick
