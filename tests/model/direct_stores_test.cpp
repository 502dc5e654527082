// The reader's direct stores of numbers and texts must leave a cell exactly
// as the Value setter leaves it with the same value, whatever the cell held
// before; a string-table hint must never change which entry a text gets.
#include <gtest/gtest.h>

#include <string>

#include "model/cell_values.h"
#include "model_fixture.h"

namespace tarnwick {
namespace {

using test::OneSheet;

// What a cell and the string table look like afterwards.
std::string Describe(OneSheet& book, int row, int col) {
  const TXLSCellRef* cell = book.Heap().GetCell(row, col);
  if (!cell) return "none";
  std::string text = "kind " + std::to_string(cell->Kind);
  if (cell->Kind == ckNumber) text += " " + std::to_string(cell->Number);
  if (cell->Kind == ckString) {
    const TXLSStringTable& strings = book.book->Strings();
    const auto index = static_cast<int32_t>(cell->StringIndex);
    const std::u16string_view held = strings.GetString(index);
    text += " '" + std::string(held.begin(), held.end()) + "' refs " +
            std::to_string(strings.RefCount(index));
  }
  text += cell->Formula() ? " formula" : "";
  text += " total " + std::to_string(book.book->Strings().TotalReferences());
  text += " unique " + std::to_string(book.book->Strings().UniqueStrings());
  return text;
}

// The states a cell can be in before the store, built through the range.
void Prepare(OneSheet& book, int state) {
  switch (state) {
    case 0:  // a number
      book.Store(0, 0, TXLSVariant::Double(4));
      break;
    case 1:  // the same text as the one stored next
      book.Store(0, 0, TXLSVariant::Wide(u"=text"));
      book.Store(0, 0, TXLSVariant::Wide(u"'=text"));
      break;
    case 2:  // another text
      book.Store(0, 0, TXLSVariant::Wide(u"other"));
      break;
    case 3:  // a formula
      book.Store(0, 0, TXLSVariant::Wide(u"=1+2"));
      break;
    case 4:  // a merged cell other than the master, with a value before
      book.Store(0, 0, TXLSVariant::Double(1));
      book.Store(0, 1, TXLSVariant::Wide(u"kept"));
      book.sheet.GetRange(1, 1, 1, 2)->Merge(false);
      break;
  }
}

TEST(DirectStores, NumberAndTextLeaveTheCellAsTheValueSetterDoes) {
  for (int state = 0; state <= 4; ++state) {
    SCOPED_TRACE(state);
    const int col = state == 4 ? 1 : 0;
    OneSheet by_value, direct_number, direct_text;
    Prepare(by_value, state);
    by_value.Store(0, col, TXLSVariant::Double(2.5));
    Prepare(direct_number, state);
    SetCellNumber(direct_number.Heap().GetOrCreateCell(0, col), direct_number.sheet, 2.5);
    EXPECT_EQ(Describe(direct_number, 0, col), Describe(by_value, 0, col));

    OneSheet text_by_value;
    Prepare(text_by_value, state);
    text_by_value.Store(0, col, TXLSVariant::Wide(u"'=text"));
    Prepare(direct_text, state);
    const int32_t index =
        SetCellString(direct_text.Heap().GetOrCreateCell(0, col), direct_text.sheet, u"=text");
    EXPECT_EQ(Describe(direct_text, 0, col), Describe(text_by_value, 0, col));
    const TXLSCellRef* cell = direct_text.Heap().GetCell(0, col);
    EXPECT_EQ(index, cell->Kind == ckString ? static_cast<int32_t>(cell->StringIndex) : 0);
  }
}

TEST(DirectStores, HintsGiveWhatAddStringGives) {
  TXLSStringTable strings;
  const int32_t a = strings.AddString(u"alpha");
  const int32_t b = strings.AddString(u"beta");
  EXPECT_EQ(strings.AddStringAt(a, u"alpha"), a);   // the right hint
  EXPECT_EQ(strings.AddStringAt(b, u"alpha"), a);   // a hint to another text
  EXPECT_EQ(strings.AddStringAt(0, u"beta"), b);    // no hint
  EXPECT_EQ(strings.AddStringAt(999, u"beta"), b);  // beyond the table
  EXPECT_EQ(strings.RefCount(a), 3);
  EXPECT_EQ(strings.RefCount(b), 3);
  EXPECT_EQ(strings.TotalReferences(), 6u);
  for (int i = 0; i < 3; ++i) strings.ReleaseString(b);   // b is free now
  const int32_t gamma = strings.AddStringAt(b, u"beta");  // a stale hint
  EXPECT_EQ(strings.GetString(gamma), u"beta");
  EXPECT_EQ(strings.RefCount(gamma), 1);
  EXPECT_EQ(strings.UniqueStrings(), 2u);
}

}  // namespace
}  // namespace tarnwick
