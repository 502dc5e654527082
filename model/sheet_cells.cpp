// The sheet's cells as the calculator reads them (formula/cell_source.h).
#include <cmath>

#include "base/compiler_hints.h"
#include "formula/calc_results.h"
#include "formula/cell_fold.h"
#include "model/cell_values.h"
#include "model/worksheet.h"

namespace tarnwick {

namespace {

// Numbers go to the fold as they are stored (FoldCells adds them itself)
// and blank cells (like merged cells other than the first, which read as
// Null) are skipped, as no fold takes Null; the other kinds give their
// value as a cell read does.
int AddCell(const TXLSCellRef& cell, IXLSWorksheet& sheet, TXLSCellFold& accumulator) {
  if (cell.MergedNonMaster() || cell.Kind == ckBlank) return kCalcOk;
  if (cell.Kind == ckNumber) return accumulator.AddNumber(cell.Number);
  TXLSVariant value;
  const int code = GetCellValue(cell, sheet, value);
  return code == kCalcOk ? accumulator.Add(value) : code;
}

}  // namespace

// The position lies in the sheet (the interface's contract): the block is
// taken without the bounds test of GetCell.
TXLSPlainNumber IXLSWorksheet::PlainNumber(int row, int col) const {
  uint32_t present;
  const TXLSCellRef* block =
      cell_heap_.BlockCells(static_cast<uint16_t>(row), static_cast<uint8_t>(col), present);
  const unsigned slot = static_cast<unsigned>(col) & 15;
  const TXLSCellRef* cell = (present >> slot) & 1 ? block + slot : nullptr;
  if (!cell || cell->MergedNonMaster()) return {0, true};
  if (cell->Kind == ckNumber || cell->Kind == ckDate) return {cell->Number, true};
  return {0, cell->Kind == ckBlank};
}

int IXLSWorksheet::FoldCells(const TXLSTokenArea& area, TXLSCellFold& accumulator) {
  const TXLSCellHeap& cells = cell_heap_;
  // Evaluating a cell creates no cells: the fold visits as a read.
  auto visitCells = [&](auto&& visit) {
    // A fold over one row (the usual SUM of a row) walks only that row.
    if (area.FirstRow == area.LastRow)
      cells.VisitRowCellsReadOnly(area.FirstRow, area.FirstCol, area.LastCol, visit);
    else
      cells.VisitCellsReadOnly(area.FirstRow, area.FirstCol, area.LastRow, area.LastCol, visit);
  };
  int code = kCalcOk;
  if (!accumulator.Totals()) {
    visitCells([&](TXLSCellRef& cell) {
      code = cell.Kind != ckNumber || cell.MergedNonMaster() ? AddCell(cell, *this, accumulator)
                                                             : accumulator.AddNumber(cell.Number);
      return code == kCalcOk ? 1 : 0;
    });
    return code;
  }
  // SUM adds up the runs of number cells straight; the cells between them
  // go to the fold after the run before them.
  double sum = accumulator.RunStart();
  int count = 0;
  visitCells([&](TXLSCellRef& cell) {
    if (cell.Kind == ckNumber && !cell.Merged) {
      sum += cell.Number;
      ++count;
      return 1;
    }
    code = accumulator.AddRun(sum, count);
    if (code == kCalcOk) code = AddCell(cell, *this, accumulator);
    sum = accumulator.RunStart();
    count = 0;
    return code == kCalcOk ? 1 : 0;
  });
  return code == kCalcOk ? accumulator.AddRun(sum, count) : code;
}

// Number cells fold as one run started at -0 (RunStart) and taken by
// AddRun.
namespace {

// SUM adds the numbers up straight, as FoldCells takes a run of them.
// SumPlainRow's walk of a row whose cells do not all lie in one block;
// out of line, so that the sum in place keeps a small frame.
TARNWICK_NOINLINE bool SumVisitedRow(const TXLSCellHeap& heap, const TXLSTokenArea& area,
                                     double& result) {
  double sum = -0.0;
  int count = 0;
  const int visited = heap.VisitRowCellsReadOnly(area.FirstRow, area.FirstCol, area.LastCol,
                                                 [&](const TXLSCellRef& cell) {
                                                   if (cell.Kind != ckNumber || cell.Merged)
                                                     return 0;
                                                   sum += cell.Number;
                                                   ++count;
                                                   return 1;
                                                 });
  if (visited != 1) return false;
  if (count > 1) sum += 0.0;  // -0 becomes 0
  result = count == 0 ? 0.0 : sum;
  return std::isfinite(result);
}

// Adds up the cells from cell to end, false at the first that is not a
// number outside merged areas. Without merged areas in the sheet no cell
// is flagged merged (mergedCells false), so the flag is not read.
template <bool mergedCells>
TARNWICK_ALWAYS_INLINE inline bool SumNumberCells(const TXLSCellRef* cell, const TXLSCellRef* end,
                                                  double& sum) {
  const auto number = [](const TXLSCellRef& at) {
    return at.Kind == ckNumber && !(mergedCells && at.Merged);
  };
  // Two cells a step, in order.
  if ((end - cell) & 1) {
    if (!number(*cell)) return false;
    sum += cell->Number;
    ++cell;
  }
  for (; cell != end; cell += 2) {
    if (!number(cell[0]) || !number(cell[1])) return false;
    sum += cell[0].Number;
    sum += cell[1].Number;
  }
  return true;
}

// The cells of a one-row area when every one of them exists in one column
// block: the same cells in the same order as the visit, to be read in
// place; nullptr otherwise. The area holds width + 1 cells.
inline const TXLSCellRef* RowInOneBlock(const TXLSCellHeap& heap, const TXLSTokenArea& area,
                                        unsigned& width) {
  uint32_t present;
  const TXLSCellRef* cells = heap.BlockCells(static_cast<uint16_t>(area.FirstRow),
                                             static_cast<uint8_t>(area.FirstCol), present);
  const unsigned first = area.FirstCol & 15;  // the column in its block of 16
  width = static_cast<unsigned>(area.LastCol - area.FirstCol);
  if (first + width >= 16) return nullptr;
  const uint32_t wanted = ((uint32_t{2} << width) - 1) << first;
  return (present & wanted) == wanted ? cells + first : nullptr;
}

bool SumPlainRow(const TXLSCellHeap& heap, const TXLSTokenArea& area, double& result) {
  unsigned width;
  if (const TXLSCellRef* cells = RowInOneBlock(heap, area, width)) {
    double sum = -0.0;
    const TXLSCellRef* end = cells + width + 1;
    if (!(heap.MergedAreas().Empty() ? SumNumberCells<false>(cells, end, sum)
                                     : SumNumberCells<true>(cells, end, sum)))
      return false;
    result = width > 0 ? sum + 0.0 : sum;  // -0 becomes 0 past one number
    return std::isfinite(result);
  }
  return SumVisitedRow(heap, area, result);
}

// The other folds take the numbers one by one, as FoldCells does; out of
// line, so that the row sums keep a small frame.
TARNWICK_NOINLINE bool FoldPlainRow(const TXLSCellHeap& heap, const TXLSTokenArea& area,
                                    int32_t function, double& x) {
  TXLSCellFold fold(function);
  unsigned width;
  if (const TXLSCellRef* cells = RowInOneBlock(heap, area, width)) {
    // No cell is flagged merged in a sheet without merged areas.
    const bool mergedCells = !heap.MergedAreas().Empty();
    for (const TXLSCellRef *cell = cells, *end = cell + width + 1; cell != end; ++cell) {
      if (cell->Kind != ckNumber || (mergedCells && cell->Merged) ||
          fold.AddNumber(cell->Number) != kCalcOk)
        return false;
    }
    return fold.NumberResult(x);
  }
  return heap.VisitRowCellsReadOnly(area.FirstRow, area.FirstCol, area.LastCol,
                                    [&](const TXLSCellRef& cell) {
                                      return cell.Kind == ckNumber && !cell.Merged &&
                                                     fold.AddNumber(cell.Number) == kCalcOk
                                                 ? 1
                                                 : 0;
                                    }) == 1 &&
         fold.NumberResult(x);
}

}  // namespace

TXLSPlainNumber IXLSWorksheet::PlainRowFold(const TXLSTokenArea& area, int32_t function) const {
  double x = 0;
  const bool plain = function == kSum ? SumPlainRow(cell_heap_, area, x)
                                      : FoldPlainRow(cell_heap_, area, function, x);
  return {x, plain};
}

void IXLSWorksheet::VisitValues(const TXLSTokenArea& area, TXLSValueVisit visit) {
  cell_heap_.VisitCellsReadOnly(area.FirstRow, area.FirstCol, area.LastRow, area.LastCol,
                                [&](TXLSCellRef& cell) {
                                  if (cell.MergedNonMaster() || cell.Kind == ckBlank) return 1;
                                  TXLSVariant value;
                                  if (GetCellValue(cell, *this, value) != kCalcOk)
                                    value = TXLSVariant::Null();
                                  return visit(cell.Row, cell.Col, value) ? 1 : 0;
                                });
}

}  // namespace tarnwick
