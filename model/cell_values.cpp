#include "model/cell_values.h"

#include <string_view>

#include "base/compiler_hints.h"
#include "base/host_conversions.h"
#include "formula/calculator.h"
#include "model/string_table.h"
#include "model/workbook.h"
#include "model/worksheet.h"

namespace tarnwick {

// The text rules: "=" compiles a formula, "'" quotes the rest, anything else
// is stored as it is.
static void StoreText(TXLSCellRef& cell, IXLSWorksheet& sheet, std::u16string_view text) {
  TXLSWorkbook& workbook = sheet.Workbook();
  if (!text.empty() && text[0] == u'=') {
    std::unique_ptr<TXLSCompiledFormula> formula =
        workbook.EnsureCalculator().CompileFormula(WideToAnsi(text.substr(1)));
    if (formula) {
      cell.SetFormula(std::move(formula));
      sheet.CellHeap().NoteFormula();
      return;
    }
  } else if (!text.empty() && text[0] == u'\'') {
    text.remove_prefix(1);
  }
  cell.Kind = ckString;
  cell.StringIndex = static_cast<uint32_t>(workbook.Strings().AddString(text));
}

// Not inlined into the stores below either, so that storing into a cell
// that holds neither saves and restores nothing.
TARNWICK_NOINLINE void LetGoHeld(TXLSCellRef& cell, IXLSWorksheet& sheet) {
  if (cell.Kind == ckString) {
    sheet.Workbook().Strings().ReleaseString(static_cast<int32_t>(cell.StringIndex));
    cell.StringIndex = kReleasedString;
  } else {
    cell.ReleaseFormula();
  }
  cell.Kind = ckBlank;
}

// The first step of every store: false for a merged cell other than the
// master, which takes nothing; otherwise a string or formula the cell held
// is let go.
static bool LetGo(TXLSCellRef& cell, IXLSWorksheet& sheet) {
  if (cell.MergedNonMaster()) return false;
  if (cell.Kind == ckString || cell.Kind == ckFormula) LetGoHeld(cell, sheet);
  return true;
}

int32_t SetCellString(TXLSCellRef& cell, IXLSWorksheet& sheet, std::u16string_view text) {
  if (!LetGo(cell, sheet)) return 0;
  const int32_t index = sheet.Workbook().Strings().AddString(text);
  cell.Kind = ckString;
  cell.StringIndex = static_cast<uint32_t>(index);
  return index;
}

void SetCellValue(TXLSCellRef& cell, IXLSWorksheet& sheet, const TXLSVariant& value) {
  if (!LetGo(cell, sheet)) return;
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
      cell.Kind = ckBlank;
      break;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
    case VarType::LongWord:
    case VarType::Int64:
      cell.Kind = ckNumber;
      cell.Number = value.AsDouble();
      break;
    case VarType::Date:
      cell.Kind = ckDate;
      cell.Number = value.AsDouble();
      break;
    case VarType::WideString:
      StoreText(cell, sheet, value.AsWide());
      break;
    case VarType::AnsiString:
      StoreText(cell, sheet, AnsiToWide(value.AsAnsi()));
      break;
    default:
      break;
  }
}

// The value of a cell of a known kind with its result code, built where
// the caller's variant is (every cell read passes here).
static TXLSVariant ValueOf(const TXLSCellRef& cell, IXLSWorksheet& sheet, int& code) {
  code = 1;
  if (cell.MergedNonMaster()) return TXLSVariant::Null();
  switch (cell.Kind) {
    case ckString:
      return TXLSVariant::Wide(
          sheet.Workbook().Strings().GetString(static_cast<int32_t>(cell.StringIndex)));
    case ckNumber:
      return TXLSVariant::Double(cell.Number);
    case ckDate:
      return TXLSVariant::Date(cell.Number);
    case ckFormula: {
      TXLSVariant value;
      code = sheet.Workbook().EnsureCalculator().EvaluateCell(sheet, *cell.Formula(), value);
      return value;
    }
    default:  // ckBlank
      return TXLSVariant::Null();
  }
}

static bool KnownKind(const TXLSCellRef& cell) {
  return cell.Kind <= ckFormula;
}

int GetCellValue(const TXLSCellRef& cell, IXLSWorksheet& sheet, TXLSVariant& value) {
  if (!cell.MergedNonMaster()) {
    // The calculator reads most cells here; a number needs no more.
    if (cell.Kind == ckNumber) {
      value = TXLSVariant::Double(cell.Number);
      return 1;
    }
    if (!KnownKind(cell)) return -1;
  }
  int code = 1;
  value = ValueOf(cell, sheet, code);
  return code;
}

// A formula cell's value is evaluated straight into the one variant given
// back (Null when the evaluation fails), the other kinds' through ValueOf.
TXLSVariant ReadCellValue(const TXLSCellRef& cell, IXLSWorksheet& sheet) {
  TXLSVariant value;
  if (cell.Kind == ckFormula && !cell.MergedNonMaster()) {
    sheet.Workbook().EnsureCalculator().EvaluateCell(sheet, *cell.Formula(), value);
  } else if (cell.MergedNonMaster() || KnownKind(cell)) {
    int code = 1;
    value = ValueOf(cell, sheet, code);
    if (code != 1) value = TXLSVariant::Null();
  } else {
    value = TXLSVariant::Null();
  }
  return value;
}

void ReadCellValue(const TXLSCellRef& cell, IXLSWorksheet& sheet, TXLSVariant& value) {
  value = ReadCellValue(cell, sheet);
}

void ReadCellFormula(const TXLSCellRef& cell, IXLSWorksheet& sheet, TXLSVariant& value) {
  if (cell.MergedNonMaster()) {
    value = TXLSVariant::Null();
  } else if (cell.Kind == ckFormula) {
    std::string text = sheet.Workbook().EnsureCalculator().GetFormulaText(*cell.Formula());
    value = text.empty() ? TXLSVariant::Null() : TXLSVariant::Ansi(std::move(text));
  } else {
    GetCellValue(cell, sheet, value);
  }
}

}  // namespace tarnwick
