/*
 * Clears and copies single cells piece by piece, each piece only when its flag is set. CopyCell
 * turns into ClearCell for a source outside the sheet; otherwise it handles merged area and XF,
 * then the value, then the comment. CopyValue keeps the uses in the shared string table in step
 * with the cells. When cfFormats and cfNumberFormat are both given, the first wins, since the XF
 * already carries the number format.
 */
#include "model/cell_copy.h"

#include "formula/compiled_formula.h"
#include "model/cell_values.h"
#include "model/string_table.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "styles/xf_list.h"

namespace tarnwick {

static bool InSheet(int row, int col) {
  return row >= 0 && row <= MaxRow && col >= 0 && col <= MaxCol;
}

void ClearCell(IXLSWorksheet& sheet, int row, int col, int flags) {
  TXLSCellRef* cell = sheet.CellHeap().GetCell(row, col);
  if (!cell) return;
  if (flags & cfFormats) {
    // Has to run before XF is overwritten, since it moves this cell's use from the old XF to XF 0.
    sheet.Workbook().Styles().MoveUse(cell->XF, 0);
    cell->XF = 0;
    if (cell->MergeMaster) TXLSRange::Create(sheet, row, col, row, col)->UnMerge();
  } else if (flags & cfNumberFormat) {
    TXLSRef<IXLSRange> range = TXLSRange::Create(sheet, row, col, row, col);
    if (range->NumberFormat() != u"General") range->SetNumberFormat(u"General");
  }
  if (flags & cfValues) SetCellValue(*cell, sheet, TXLSVariant::Null());
  if (flags & cfComments) sheet.CellHeap().ClearComment(row, col);
}

// Gives dest the source's kind and value. Within one workbook the string
// reference moves through the shared table; between two workbooks the text
// is added to the destination's table.
static void CopyValue(const TXLSCellRef& source, IXLSWorksheet& from, TXLSCellRef& dest,
                      IXLSWorksheet& to, bool shiftReferences) {
  TXLSStringTable& strings = to.Workbook().Strings();
  // The formula shares the storage the value is written to.
  dest.ReleaseFormula();
  // Taken before StringIndex is overwritten below; 0 stands for a cell without a string.
  const int32_t oldIndex = dest.Kind == ckString ? static_cast<int32_t>(dest.StringIndex) : 0;
  if (source.Kind == ckString && &from.Workbook() != &to.Workbook()) {
    // An index means nothing in another workbook's table, so the text is looked up there and added
    // here, which gives an index of its own.
    const int32_t index = strings.AddString(
        from.Workbook().Strings().GetString(static_cast<int32_t>(source.StringIndex)));
    strings.ReleaseString(oldIndex);
    dest.StringIndex = static_cast<uint32_t>(index);
  } else {
    const int32_t newIndex = source.Kind == ckString ? static_cast<int32_t>(source.StringIndex) : 0;
    strings.ReplaceString(oldIndex, newIndex);
    if (source.Kind == ckString)
      dest.StringIndex = source.StringIndex;
    else if (source.Kind == ckNumber || source.Kind == ckDate)
      dest.Number = source.Number;
  }
  if (source.Kind == ckFormula) {
    // The heap has to know that it holds a formula, since its destructor looks for formulas to
    // free only when told of them.
    to.CellHeap().NoteFormula();
    // Even without a shift the formula is copied, as each cell's formula is deleted on its own.
    // With a shift, going from row 2 to row 5 moves relative rows by 3.
    dest.SetFormula(shiftReferences ? CopyWithOffset(*source.Formula(), dest.Row - source.Row,
                                                     dest.Col - source.Col)
                                    : CopyWithOffset(*source.Formula(), 0, 0));
  } else {
    dest.Kind = source.Kind;
  }
}

void CopyCell(IXLSWorksheet& source, int sourceRow, int sourceCol, IXLSWorksheet& dest, int destRow,
              int destCol, int flags, bool shiftReferences) {
  if (!InSheet(sourceRow, sourceCol)) {
    ClearCell(dest, destRow, destCol, flags);
    return;
  }
  TXLSCellHeap& from = source.CellHeap();
  TXLSCellHeap& to = dest.CellHeap();
  if (&source == &dest && sourceRow == destRow && sourceCol == destCol)
    return;  // a cell copied onto itself stays as it is

  if (flags & cfFormats) {
    const TXLSCellRef* target = to.GetCell(destRow, destCol);
    if (target && target->MergeMaster)
      TXLSRange::Create(dest, destRow, destCol, destRow, destCol)->UnMerge();
    const TXLSCellRef* master = from.GetCell(sourceRow, sourceCol);
    if (master && master->MergeMaster) {
      const TXLSMergedArea* area = from.MergedAreas().Find(sourceRow, sourceCol);
      // GetRange counts from 1 and includes its last row and column: an area of 2 rows and 3
      // columns copied to row 4, column 1 becomes GetRange(5, 2, 6, 4).
      dest.GetRange(destRow + 1, destCol + 1, destRow + area->Rows(), destCol + area->Cols())
          ->MergeWhole();
    }
    const int xf = source.GetEffectiveXF(sourceRow, sourceCol);
    if (xf != dest.GetEffectiveXF(destRow, destCol)) dest.SetCellXF(destRow, destCol, xf);
  } else if (flags & cfNumberFormat) {
    const std::u16string text =
        TXLSRange::Create(source, sourceRow, sourceCol, sourceRow, sourceCol)->NumberFormat();
    TXLSRef<IXLSRange> target = TXLSRange::Create(dest, destRow, destCol, destRow, destCol);
    if (target->NumberFormat() != text) target->SetNumberFormat(text);
  }

  if (flags & cfValues) {
    const TXLSCellRef* cell = from.GetCell(sourceRow, sourceCol);
    if (cell) {
      // The source pointer stays valid even when the destination is created in the same heap:
      // blocks stay put once their slab is allocated.
      CopyValue(*cell, source, to.GetOrCreateCell(destRow, destCol), dest, shiftReferences);
    } else if (TXLSCellRef* target = to.GetCell(destRow, destCol)) {
      SetCellValue(*target, dest, TXLSVariant::Null());
    }
  }

  if (flags & cfComments) {
    const TXLSComment* comment = from.ExistingComment(sourceRow, sourceCol);
    if (comment && from.GetCell(sourceRow, sourceCol)) {
      const std::u16string text = comment->Text;
      // Creates the destination cell and its comment when either is missing.
      to.Comment(destRow, destCol).Text = text;
    } else {
      to.ClearComment(destRow, destCol);
    }
  }
}

}  // namespace tarnwick
