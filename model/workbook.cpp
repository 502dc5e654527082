/*
 * Implements the workbook root: it creates the tables and the sheet collection, replaces them on
 * Reset, and answers the calculator's and the external sheet table's questions about sheets and
 * cells. Those answers go through sheets_, where sheets are numbered from 1. Cells hold references
 * into the string table, so wherever both are discarded the sheets go first. The calculator is
 * made only when first asked for.
 */
#include "model/workbook.h"

#include "base/compiler_hints.h"
#include "base/host_conversions.h"
#include "formula/calculator.h"
#include "formula/extern_sheet.h"
#include "model/cell_values.h"
#include "model/file_storage.h"
#include "model/string_table.h"
#include "styles/xf_list.h"

namespace tarnwick {

// Destroys the sheets when the string table goes right after them: their
// cells need not give their string references back.
static void DropSheetsWithStrings(std::unique_ptr<TXLSWorkSheets>& sheets) {
  // Each cell heap must be told before the reset below destroys it.
  for (int index = 1; index <= sheets->Count(); ++index)
    sheets->Item(index)->CellHeap().GoesWithStringTable();
  // sheets_ is null from here until a new collection is assigned, so nothing that looks up a sheet
  // may run in between.
  sheets.reset();
}

TXLSWorkbook::TXLSWorkbook() {
  SetCounted(true);
  // The collection receives the workbook while the styles, strings and external sheet table are
  // still null, so its constructor cannot use them.
  sheets_ = std::make_unique<TXLSWorkSheets>(*this);
  styles_ = std::make_unique<TXLSXFList>();
  styles_->AddDefaults();
  protection_ = std::make_unique<TXLSProtect>();
  strings_ = std::make_unique<TXLSStringTable>();
  palette_ = DefaultPalette();
  extern_sheets_ = NewExternSheets();
}

// The explicit drop is needed because members are destroyed in reverse order of declaration:
// strings_ is declared after sheets_ and would otherwise go before it.
TXLSWorkbook::~TXLSWorkbook() {
  Close();
  // The sheets go first, the string table right after them.
  DropSheetsWithStrings(sheets_);
}

std::unique_ptr<TXLSExternSheet> TXLSWorkbook::NewExternSheets() {
  // The callbacks capture the workbook, not the collection, so they see whichever sheets_ is
  // current when called. This lets Reset create the table before it replaces the sheets.
  return std::make_unique<TXLSExternSheet>(
      [this](const std::u16string& name) { return SheetIdOfName(name); },
      [this](int32_t sheetId) { return IndexOfSheetId(sheetId); },
      [this](int32_t index) { return SheetNameAt(index); });
}

int32_t TXLSWorkbook::GetColor(int32_t index) const {
  auto colour = [](const TXLSColorEntry& entry) {
    // Red is the low byte: red 255, green 128, blue 0 gives 255 + 128 * 256 = 33023.
    return entry.Red + entry.Green * 256 + entry.Blue * 65536;
  };
  if (index == 0) return colour(palette_[0]);
  if (index >= 1 && index <= 56) return colour(palette_[index + 7]);
  if (index == 57) return 0;
  // Only the system codes ignore the high bits: 0x1EFF0 matches 0xEFF0, but 0x10001 is not taken
  // for index 1 and gives 0.
  const int32_t low = index & 0xFFFF;
  if (low == 0xEFF0 || low == 0xEFF7) return kWindowTextColor;
  return 0;
}

void TXLSWorkbook::SetColor(int32_t index, int32_t color) {
  if (index < 1 || index > 56) return;
  // The reverse of GetColor's packing: 33023 (0x80FF) gives red 255, green 128, blue 0. Bits 24 to
  // 31 are dropped.
  palette_[index + 7] = {static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8),
                         static_cast<uint8_t>(color >> 16), 0};
}

int TXLSWorkbook::ResetColors() {
  palette_ = DefaultPalette();
  return 1;
}

int TXLSWorkbook::SetCodePage(uint16_t codePage) {
  code_page_ = codePage;
  return 1;
}

TXLSVariant TXLSWorkbook::Evaluate(const std::u16string& formulaText) {
  TXLSCalculator& calculator = EnsureCalculator();
  std::unique_ptr<TXLSCompiledFormula> formula = calculator.CompileFormula(WideToAnsi(formulaText));
  if (!formula) return TXLSVariant::Null();
  IXLSWorksheet* active = ActiveSheet();
  TXLSVariant value;
  // Without an active sheet the formula is evaluated with sheet index -1. Any result but 1
  // discards whatever value holds.
  if (calculator.EvaluateFormula(active ? active->Index() : -1, *formula, value) != 1)
    return TXLSVariant::Null();
  return value;
}

void TXLSWorkbook::Reset() {
  protection_ = std::make_unique<TXLSProtect>();
  // The format list is reset in place, so references from Styles() remain valid; those from
  // Strings(), Sheets() and ExternSheets() do not survive a Reset.
  styles_->Reset();
  extern_sheets_ = NewExternSheets();
  // The old sheets go before the table they took their strings from is
  // replaced.
  DropSheetsWithStrings(sheets_);
  strings_ = std::make_unique<TXLSStringTable>();
  sheets_ = std::make_unique<TXLSWorkSheets>(*this);
  macro_storage_.reset();
  date_1904_ = false;
}

int TXLSWorkbook::ReadSheetCell(int sheet, int row, int col, TXLSVariant& value) {
  IXLSWorksheet* worksheet = sheets_->Item(sheet);
  // value is left untouched on this path, unlike for a missing cell, which counts as a successful
  // read of Null.
  if (!worksheet || row < 0 || row > MaxRow || col < 0 || col > MaxCol) return -1;
  const TXLSCellRef* cell = worksheet->CellHeap().GetCell(row, col);
  if (!cell) {
    value = TXLSVariant::Null();
    return 1;
  }
  return GetCellValue(*cell, *worksheet, value);
}

int TXLSWorkbook::SheetCount() const {
  return sheets_->Count();
}

IXLSSheetCells* TXLSWorkbook::SheetCells(int sheet) {
  return sheets_->Item(sheet);
}

int32_t TXLSWorkbook::SheetIdOfName(const std::u16string& name) const {
  return sheets_->SheetIdOf(name);
}

int32_t TXLSWorkbook::IndexOfSheetId(int32_t sheetId) const {
  return sheets_->IndexOfSheetId(sheetId);
}

std::u16string TXLSWorkbook::SheetNameAt(int32_t index) const {
  const IXLSWorksheet* sheet = sheets_->Item(index);
  return sheet ? sheet->Name() : std::u16string();
}

// Kept out of line so that the inline EnsureCalculator stays a plain test on the path of every
// formula cell read.
TARNWICK_NOINLINE TXLSCalculator& TXLSWorkbook::CreateCalculator() {
  calculator_ = std::make_unique<TXLSCalculator>(*this);
  // The format is read once, here: SetFileFormat alone does not change a calculator that already
  // exists.
  calculator_->SetTokenFormat(file_format_);
  return *calculator_;
}

void TXLSWorkbook::SetMacroStorage(std::unique_ptr<TXLSFileStorage> storage) {
  // Takes ownership and destroys any storage held before; a null pointer just clears it.
  macro_storage_ = std::move(storage);
}

}  // namespace tarnwick
