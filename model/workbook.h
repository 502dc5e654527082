// The root of the in-memory workbook model. The workbook owns every
// workbook-wide table (cell formats, shared strings, external sheet
// references, protection, palette, the formula calculator, the macro
// project kept for saving) and the sheet collection, which owns the sheets.
// It is created empty, filled by a file reader (OpenWorkbook), read through its sheets and ranges,
// and destroyed with the last reference to it.
//
// Saving and export are not part of this model.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/variant.h"
#include "base/xls_object.h"
#include "formula/cell_source.h"
#include "model/palette.h"
#include "model/protect.h"
#include "model/worksheets.h"

namespace tarnwick {

class TXLSCalculator;
class TXLSExternSheet;
class TXLSFileStorage;
class TXLSStringTable;
class TXLSXFList;

// What the last read of a file said beyond its result code.
struct TXLSReadReport {
  // Why the read stopped or was refused, when the reader says ("" else).
  std::string StopReason;
  // Cells that lay beyond the model's sheet (row 65536, column IV).
  uint64_t PassedOverCells = 0;
};

class IXLSWorkbook : public TXLSObject {
 public:
  // Colour as red + green * 256 + blue * 65536: index 0 is entry 0, 1..56
  // entries 8..63, 57 gives 0, the system codes 0xEFF0 and 0xEFF7 (low 16
  // bits) the window-text colour, anything else 0.
  virtual int32_t GetColor(int32_t index) const = 0;
  // Sets entry index + 7 for index 1..56; other indexes change nothing.
  virtual void SetColor(int32_t index, int32_t color) = 0;
  virtual IXLSWorkSheets& Worksheets() = 0;
  // The active sheet, or nullptr.
  virtual IXLSWorksheet* ActiveSheet() const = 0;
  // Returns 1 and changes nothing.
  virtual int Close() = 0;
  // Restores the default palette; returns 1.
  virtual int ResetColors() = 0;
  virtual void Protect() = 0;
  virtual void Protect(std::string_view password) = 0;
  // Whether protection was removed.
  virtual bool Unprotect() = 0;
  virtual void Unprotect(std::string_view password) = 0;
  // Compiles and evaluates the text on the active sheet; Null when it does
  // not compile or evaluate.
  virtual TXLSVariant Evaluate(const std::u16string& formulaText) = 0;
};

class TXLSWorkbook final : public IXLSWorkbook, public IXLSCellSource {
 public:
  // A new, counted workbook with no sheets and the default tables.
  TXLSWorkbook();
  // Calls Close first, then destroys the sheets and the tables.
  ~TXLSWorkbook() override;

  int32_t GetColor(int32_t index) const override;
  void SetColor(int32_t index, int32_t color) override;
  IXLSWorkSheets& Worksheets() override { return *sheets_; }
  IXLSWorksheet* ActiveSheet() const override { return sheets_->ActiveSheet(); }
  int Close() override { return 1; }
  int ResetColors() override;
  void Protect() override { protection_->Protect(); }
  void Protect(std::string_view password) override { protection_->Protect(password); }
  bool Unprotect() override { return protection_->Unprotect(); }
  void Unprotect(std::string_view password) override { protection_->Unprotect(password); }
  TXLSVariant Evaluate(const std::u16string& formulaText) override;

  // Replaces everything that comes from a file: protection, the format
  // tables' contents, the external sheet table, the shared strings, the
  // sheets (ids start again at 1), the macro project and the date system.
  // The palette, code page, formats, file name and RecalcStamp stay.
  void Reset();

  // The calculator's access to cells: -1 for a sheet outside 1..Count, a
  // row outside 0..MaxRow or a column outside 0..MaxCol; 1 and Null where
  // there is no cell; otherwise the cell's GetCellValue.
  int ReadSheetCell(int sheet, int row, int col, TXLSVariant& value) override;
  int SheetCount() const override;
  IXLSSheetCells* SheetCells(int sheet) override;
  // Calls visit for every existing cell (blank ones included) of the sheet
  // at that position inside the rectangle, rows ascending and, within a
  // row, columns ascending, until visit returns false; the bounds are
  // clipped to the sheet. Nothing for a sheet outside 1..Count. An area
  // costs what the sheet's cells in it cost, not what its size is.
  // visit is any callable taking (int row, int col) and returning bool.
  template <typename Visit>
  void ForEachSheetCell(int sheet, int firstRow, int firstCol, int lastRow, int lastCol,
                        Visit&& visit) const {
    const IXLSWorksheet* worksheet = sheets_->Item(sheet);
    if (!worksheet) return;
    worksheet->CellHeap().VisitCells(
        firstRow, firstCol, lastRow, lastCol,
        [&visit](const TXLSCellRef& cell) { return visit(cell.Row, cell.Col) ? 1 : 0; });
  }

  // The three sheet callbacks of the external sheet table.
  int32_t SheetIdOfName(const std::u16string& name) const;
  int32_t IndexOfSheetId(int32_t sheetId) const;
  std::u16string SheetNameAt(int32_t index) const;

  // The calculator, created on first need (bound to the current external
  // sheet table, with the file format as its token format).
  // Inline: every formula cell read asks for it.
  TXLSCalculator& EnsureCalculator() { return calculator_ ? *calculator_ : CreateCalculator(); }
  TXLSCalculator* Calculator() const { return calculator_.get(); }

  TXLSWorkSheets& Sheets() { return *sheets_; }
  const TXLSWorkSheets& Sheets() const { return *sheets_; }
  TXLSXFList& Styles() const { return *styles_; }
  TXLSStringTable& Strings() const { return *strings_; }
  TXLSExternSheet& ExternSheets() const override { return *extern_sheets_; }
  TXLSProtect& Protection() const { return *protection_; }

  const std::u16string& SheetNamePrefix() const { return sheet_name_prefix_; }
  const TXLSPalette& Palette() const { return palette_; }
  uint16_t CodePage() const { return code_page_; }
  int SetCodePage(uint16_t codePage);
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string fileName) { file_name_ = std::move(fileName); }
  int32_t SaveFormat() const { return save_format_; }
  // 1 = BIFF5/BIFF7, 2 = BIFF8, 0 before any read.
  int32_t FileFormat() const { return file_format_; }
  void SetFileFormat(int32_t format) { file_format_ = format; }
  int32_t LoadedFormat() const { return loaded_format_; }
  void SetLoadedFormat(int32_t format) { loaded_format_ = format; }
  uint16_t FirstVisibleTab() const { return first_visible_tab_; }
  void SetFirstVisibleTab(uint16_t tab) { first_visible_tab_ = tab; }

  // Never 0: starts at 1, advances by 1 whenever cell values change through
  // a range, and wraps from 0xFFFFFFFF to 1.
  const uint32_t& RecalcStamp() const override { return recalc_stamp_; }
  void AdvanceRecalcStamp() {
    recalc_stamp_ = recalc_stamp_ == 0xFFFFFFFFu ? 1 : recalc_stamp_ + 1;
  }

  // The workbook counts dates from 1904-01-01 (the file's DATEMODE); dates
  // that ranges report are then moved by 1462 days into the 1900 system.
  bool Date1904() const override { return date_1904_; }
  void SetDate1904(bool date1904) { date_1904_ = date1904; }

  const TXLSReadReport& ReadReport() const { return read_report_; }
  void SetReadReport(TXLSReadReport report) { read_report_ = std::move(report); }

  // The file's macro project, kept for saving; nullptr when none.
  TXLSFileStorage* MacroStorage() const { return macro_storage_.get(); }
  void SetMacroStorage(std::unique_ptr<TXLSFileStorage> storage);

 private:
  // EnsureCalculator's first call.
  TXLSCalculator& CreateCalculator();
  std::unique_ptr<TXLSExternSheet> NewExternSheets();

  std::u16string sheet_name_prefix_ = u"Sheet";
  TXLSPalette palette_;
  uint16_t code_page_ = 1252;
  std::unique_ptr<TXLSXFList> styles_;
  std::unique_ptr<TXLSProtect> protection_;
  std::string file_name_;
  std::unique_ptr<TXLSWorkSheets> sheets_;
  std::unique_ptr<TXLSCalculator> calculator_;
  std::unique_ptr<TXLSStringTable> strings_;
  int32_t save_format_ = 2;
  int32_t file_format_ = 0;
  std::unique_ptr<TXLSExternSheet> extern_sheets_;
  uint32_t recalc_stamp_ = 1;
  int32_t loaded_format_ = 0;
  std::unique_ptr<TXLSFileStorage> macro_storage_;
  uint16_t first_visible_tab_ = 0;
  bool date_1904_ = false;
  TXLSReadReport read_report_;
};

}  // namespace tarnwick
