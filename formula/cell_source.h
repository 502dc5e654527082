// What the calculator reads of the workbook it evaluates in: the workbook
// model implements these, so that the calculator needs nothing of the
// model's types.
#pragma once

#include <cstdint>
#include <functional>

#include "base/variant.h"
#include "formula/token_nodes.h"

namespace tarnwick {

class TXLSCellFold;
class TXLSExternSheet;

// A number read from the cells without their values: Plain is false where
// the cells do not read so, and Number is then not to be used. Returned in
// registers.
struct TXLSPlainNumber {
  double Number;
  bool Plain;
};

using TXLSValueVisit = std::function<bool(int row, int col, const TXLSVariant& value)>;

// The cells of one sheet. Rows and columns lie in the sheet (0-65535,
// 0-255) wherever they are asked for.
class IXLSSheetCells {
 public:
  // The sheet's 1-based position.
  virtual int SheetIndex() const = 0;
  // The cell at row, col as a number without its value: one holding a
  // number or a date gives it, a missing or blank one (or a merged one
  // other than the master) 0; not plain for any other cell.
  virtual TXLSPlainNumber PlainNumber(int row, int col) const = 0;
  // Folds the existing cells of area (first corners not past the last ones)
  // in reading order: runs of number cells into a SUM fold straight (one
  // AddRun each, started at RunStart), other numbers through AddNumber,
  // blanks and merged cells other than the master skipped, the others'
  // values (formula cells evaluated) through Add. The first failure of the
  // fold or of a value ends it with its code. Evaluating a cell creates no
  // cells.
  virtual int FoldCells(const TXLSTokenArea& area, TXLSCellFold& fold) = 0;
  // The SUM, AVERAGE, MIN or MAX (function) of the cells of a one-row area
  // (first column not past the last) as FoldCells folds them, where every
  // cell there is a number outside merged areas (or absent) and the fold
  // gives a number without a failure; not plain, having evaluated nothing,
  // otherwise.
  virtual TXLSPlainNumber PlainRowFold(const TXLSTokenArea& area, int32_t function) const = 0;
  // Calls visit with the row, column and value of every existing cell of
  // area (first corners not past the last ones) that holds a value, rows
  // ascending and within a row columns ascending, until visit returns
  // false: blanks and merged cells other than the master are skipped, a
  // formula cell gives its result (Null when it fails).
  virtual void VisitValues(const TXLSTokenArea& area, TXLSValueVisit visit) = 0;

 protected:
  ~IXLSSheetCells() = default;
};

// The workbook.
class IXLSCellSource {
 public:
  // 1-based sheet position, 0-based row and column; -1 outside the
  // workbook or the sheet, 1 and Null where no cell exists, else the cell's
  // value (evaluating formula cells through the calculator).
  virtual int ReadSheetCell(int sheet, int row, int col, TXLSVariant& value) = 0;
  virtual int SheetCount() const = 0;
  // The sheet at a 1-based position, or nullptr.
  virtual IXLSSheetCells* SheetCells(int sheet) = 0;
  // Never 0; moves whenever a cell may have changed. The stamp stays where
  // it is while the workbook lives, so that it is read there.
  virtual const uint32_t& RecalcStamp() const = 0;
  // The current table, asked at every use, so a new table after Reset
  // needs no rebinding.
  virtual TXLSExternSheet& ExternSheets() const = 0;
  // Whether date serials count from 1904-01-01 (0) rather than from
  // 1900-01-01 (1, with the 29th of February 1900 as 60).
  virtual bool Date1904() const = 0;

 protected:
  ~IXLSCellSource() = default;
};

}  // namespace tarnwick
