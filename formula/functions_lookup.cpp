// The lookup functions VLOOKUP, HLOOKUP, MATCH, INDEX and CHOOSE, and the
// criteria functions COUNTIF, SUMIF and COUNTBLANK. Areas are read through
// their existing cells, so a lookup over a whole column costs what the
// column's cells cost.
#include <cmath>
#include <string>

#include "base/host_conversions.h"
#include "formula/calculator.h"
#include "formula/criteria.h"
#include "formula/function_ids.h"

namespace tarnwick {

namespace {

bool IsTextValue(const TXLSVariant& v) {
  return v.Type() == VarType::AnsiString || v.Type() == VarType::WideString;
}

std::string TextOf(const TXLSVariant& v) {
  return v.Type() == VarType::WideString ? WideToAnsi(v.AsWide()) : v.AsAnsi();
}

// The order of a cell's value against the looked-up one when both are of
// the same class (numbers, texts without case, booleans); false otherwise.
bool SameClassOrder(const TXLSVariant& cell, const TXLSVariant& wanted, int& order) {
  if (cell.IsNumeric() && wanted.IsNumeric()) {
    const double a = cell.AsDouble();
    const double b = wanted.AsDouble();
    order = a < b ? -1 : a > b ? 1 : 0;
    return true;
  }
  if (IsTextValue(cell) && IsTextValue(wanted)) {
    const int c = UpperAscii(TextOf(cell)).compare(UpperAscii(TextOf(wanted)));
    order = c < 0 ? -1 : c > 0 ? 1 : 0;
    return true;
  }
  if (cell.Type() == VarType::Boolean && wanted.Type() == VarType::Boolean) {
    order = static_cast<int>(cell.AsBool()) - static_cast<int>(wanted.AsBool());
    return true;
  }
  return false;
}

// An exact match: equal numbers or booleans, texts without case with the
// looked-up text's wildcards.
bool ExactMatch(const TXLSVariant& cell, const TXLSVariant& wanted) {
  if (IsTextValue(cell) && IsTextValue(wanted)) return WildcardMatch(TextOf(wanted), TextOf(cell));
  int order = 0;
  return SameClassOrder(cell, wanted, order) && order == 0;
}

}  // namespace

// The position (0 first) along a row or column of cells of the one the
// value is found at: exact (mode 0), the last not above it in an ascending
// run (mode 1) or the last not below it in a descending one (mode -1); -1
// when none is.
int TXLSCalculator::FindInLine(const TRange& line, bool alongRows, const TXLSVariant& wanted,
                               int mode) {
  int found = -1;
  const int first = alongRows ? line.Area.FirstRow : line.Area.FirstCol;
  line.Sheet->VisitValues(line.Area, [&](int row, int col, const TXLSVariant& cell) {
    const int at = (alongRows ? row : col) - first;
    if (mode == 0) {
      if (!ExactMatch(cell, wanted)) return true;
      found = at;
      return false;
    }
    int order = 0;
    if (!SameClassOrder(cell, wanted, order)) return true;
    if (mode > 0 ? order > 0 : order < 0) return false;
    found = at;
    return true;
  });
  return found;
}

// CHOOSE: only the value chosen is evaluated.
int TXLSCalculator::CallChoose(int sheetIndex, const TTokens& tokens, int index,
                               TXLSVariant& value) {
  const int count = tokens.Nodes[index].Count;
  int code = kCalcOk;
  if (count < 2) return kCalcWrongValue;
  double x = 0;
  code = ArgNumber(sheetIndex, tokens, index, 0, x);
  if (code != kCalcOk) return code;
  if (x < 1 || x >= count) return kCalcWrongValue;
  return NodeValue(sheetIndex, tokens, Operand(tokens, index, static_cast<int>(x)), kWantNone,
                   value);
}

// INDEX of one cell of an area: by row and column, or by one position
// along a single row or column.
int TXLSCalculator::CallIndex(int sheetIndex, const TTokens& tokens, int index,
                              TXLSVariant& value) {
  const int count = tokens.Nodes[index].Count;
  int code = kCalcOk;
  if (count < 2 || count > 3) return kCalcWrongValue;
  TRange range{};
  double row = 0;
  double col = 0;
  code = ArgRange(sheetIndex, tokens, index, 0, range);
  if (code == kCalcOk) code = ArgNumber(sheetIndex, tokens, index, 1, row);
  if (code == kCalcOk && count == 3) code = ArgNumber(sheetIndex, tokens, index, 2, col);
  if (code != kCalcOk) return code;
  const TArea& area = range.Area;
  const int rows = area.LastRow - area.FirstRow + 1;
  const int cols = area.LastCol - area.FirstCol + 1;
  // One index into a single row picks its column.
  if (count == 2 && rows == 1) std::swap(row, col);
  row = std::trunc(row);
  col = std::trunc(col);
  if (row < 0 || col < 0) return kCalcWrongValue;
  if (row > rows || col > cols) return kCalcBadReference;
  if ((row == 0 && rows > 1) || (col == 0 && cols > 1)) return kCalcNotEvaluated;
  const int r = area.FirstRow + std::max(0, static_cast<int>(row) - 1);
  const int c = area.FirstCol + std::max(0, static_cast<int>(col) - 1);
  return workbook_.ReadSheetCell(range.Index, r, c, value);
}

int TXLSCalculator::CallLookup(int sheetIndex, const TTokens& tokens, int index,
                               TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  const int count = node.Count;
  const int function = node.Function;
  int code = kCalcOk;
  if (function == kChoose) return CallChoose(sheetIndex, tokens, index, value);
  if (function == kIndex) return CallIndex(sheetIndex, tokens, index, value);
  // VLOOKUP, HLOOKUP and MATCH.
  const bool match = function == kMatch;
  if (count < (match ? 2 : 3) || count > (match ? 3 : 4)) return kCalcWrongValue;
  TXLSVariant wanted;
  TRange range{};
  code = ArgValue(sheetIndex, tokens, index, 0, wanted);
  if (code == kCalcOk) code = ArgRange(sheetIndex, tokens, index, 1, range);
  if (code != kCalcOk) return code;
  if (wanted.IsEmpty() || wanted.IsNull()) return kCalcNotAvailable;
  double offset = 1;
  if (!match) {
    code = ArgNumber(sheetIndex, tokens, index, 2, offset);
    if (code != kCalcOk) return code;
    offset = std::trunc(offset);
  }
  int mode = 1;
  if (count == (match ? 3 : 4)) {
    if (match) {
      double type = 1;
      code = ArgNumber(sheetIndex, tokens, index, 2, type);
      mode = type > 0 ? 1 : type < 0 ? -1 : 0;
    } else {
      TXLSVariant sorted;
      code = NodeValue(sheetIndex, tokens, Operand(tokens, index, 3), kWantBoolean, sorted);
      mode = sorted.AsBool() ? 1 : 0;
    }
    if (code != kCalcOk) return code;
  }
  const TArea& area = range.Area;
  if (match) {
    const bool column = area.FirstCol == area.LastCol;
    if (!column && area.FirstRow != area.LastRow) return kCalcNotAvailable;
    const int at = FindInLine(range, column, wanted, mode);
    if (at < 0) return kCalcNotAvailable;
    value = TXLSVariant::Double(at + 1);
    return kCalcOk;
  }
  const bool vertical = function == kVLookup;
  const int width = vertical ? area.LastCol - area.FirstCol + 1 : area.LastRow - area.FirstRow + 1;
  if (offset < 1) return kCalcWrongValue;
  if (offset > width) return kCalcBadReference;
  TRange line = range;
  if (vertical)
    line.Area.LastCol = line.Area.FirstCol;
  else
    line.Area.LastRow = line.Area.FirstRow;
  const int at = FindInLine(line, vertical, wanted, mode);
  if (at < 0) return kCalcNotAvailable;
  const int step = static_cast<int>(offset) - 1;
  return vertical
             ? workbook_.ReadSheetCell(range.Index, area.FirstRow + at, area.FirstCol + step, value)
             : workbook_.ReadSheetCell(range.Index, area.FirstRow + step, area.FirstCol + at,
                                       value);
}

// Empty cells are those the visit does not reach: a criterion that takes
// them counts them from the area's size (COUNTIF), or looks them up in the
// area of the cells summed (SUMIF).
int TXLSCalculator::CallCriteria(int sheetIndex, const TTokens& tokens, int index,
                                 TXLSVariant& value) {
  const TXLSTokenNode& node = tokens.Nodes[index];
  const int count = node.Count;
  const int function = node.Function;
  TRange range{};
  if (function == kCountBlank) {
    if (count != 1) return kCalcWrongValue;
    const int code = ArgRange(sheetIndex, tokens, index, 0, range);
    if (code != kCalcOk) return code;
    double filled = 0;
    range.Sheet->VisitValues(range.Area, [&](int, int, const TXLSVariant& cell) {
      if (!(IsTextValue(cell) && TextOf(cell).empty())) ++filled;
      return true;
    });
    value = TXLSVariant::Double(range.Cells() - filled);
    return kCalcOk;
  }
  if (count < 2 || count > (function == kSumIf ? 3 : 2)) return kCalcWrongValue;
  TXLSVariant criterionValue;
  int code = ArgRange(sheetIndex, tokens, index, 0, range);
  if (code == kCalcOk) code = ArgValue(sheetIndex, tokens, index, 1, criterionValue);
  if (code != kCalcOk) return code;
  const TXLSCriterion criterion(criterionValue);
  if (function == kCountIf) {
    const bool takesEmpty = criterion.Matches(TXLSVariant::Null());
    double matched = 0;
    double visited = 0;
    range.Sheet->VisitValues(range.Area, [&](int, int, const TXLSVariant& cell) {
      ++visited;
      if (criterion.Matches(cell)) ++matched;
      return true;
    });
    if (takesEmpty) matched += range.Cells() - visited;
    value = TXLSVariant::Double(matched);
    return kCalcOk;
  }
  // SUMIF: the cells summed lie at the same places of the third area (its
  // first corner with the first area's size), or of the first.
  TRange summed = range;
  if (count == 3) {
    code = ArgRange(sheetIndex, tokens, index, 2, summed);
    if (code != kCalcOk) return code;
    summed.Area.LastRow = summed.Area.FirstRow + (range.Area.LastRow - range.Area.FirstRow);
    summed.Area.LastCol = summed.Area.FirstCol + (range.Area.LastCol - range.Area.FirstCol);
    if (summed.Area.LastRow > 65535 || summed.Area.LastCol > 255) return kCalcBadReference;
  }
  const int rowShift = range.Area.FirstRow - summed.Area.FirstRow;
  const int colShift = range.Area.FirstCol - summed.Area.FirstCol;
  double sum = 0;
  code = kCalcOk;
  summed.Sheet->VisitValues(summed.Area, [&](int row, int col, const TXLSVariant& cell) {
    if (!cell.IsNumeric() || cell.Type() == VarType::Date) return true;
    TXLSVariant tested = cell;
    if (count == 3) {
      code = workbook_.ReadSheetCell(range.Index, row + rowShift, col + colShift, tested);
      if (code != kCalcOk) tested = TXLSVariant::Null();
      code = kCalcOk;
    }
    if (!criterion.Matches(tested)) return true;
    sum += cell.AsDouble();
    return std::isfinite(sum);
  });
  if (!std::isfinite(sum)) return kCalcArithmeticFault;
  value = TXLSVariant::Double(sum + 0.0);
  return kCalcOk;
}

}  // namespace tarnwick
