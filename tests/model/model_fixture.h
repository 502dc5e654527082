// A workbook with one sheet and the few helpers the model tests share.
#pragma once

#include <string>

#include "base/variant.h"
#include "model/cell_heap.h"
#include "model/range.h"
#include "model/string_table.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "styles/xf_list.h"

namespace tarnwick::test {

class OneSheet {
 public:
  OneSheet() : book(new TXLSWorkbook), sheet(*book->Worksheets().Add()) {}

  TXLSCellHeap& Heap() { return sheet.CellHeap(); }
  // The range of one 0-based cell.
  TXLSRef<IXLSRange> At(int row, int col) { return sheet.Cells()->Item(row + 1, col + 1); }
  TXLSVariant ValueAt(int row, int col) { return At(row, col)->Value(); }
  void Store(int row, int col, const TXLSVariant& value) { At(row, col)->SetValue(value); }
  // An XF like the default cell format but with a built-in number format.
  int XFWithFormat(int formatId) { return book->Styles().SetNumFormat(15, formatId, false); }

  TXLSRef<TXLSWorkbook> book;
  IXLSWorksheet& sheet;
};

}  // namespace tarnwick::test
