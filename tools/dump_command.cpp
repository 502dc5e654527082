// tarnwick-cli dump FILE: every existing cell of every sheet, read through
// the range interface as the poll reads its cells, one tab-separated line
// each: sheet position, sheet name, reference, value kind, value, formula.
#include <charconv>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/open_result.h"
#include "app/workbook_poll.h"
#include "base/host_conversions.h"
#include "base/utf8.h"
#include "formula/a1_reference.h"
#include "model/range.h"
#include "model/workbook.h"
#include "model/worksheet.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"
#include "tools/commands.h"

namespace tarnwick::cli {
namespace {

// Backslash, tab, CR and LF escaped, so that a line stays one record.
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // The backslash is escaped too, or a text holding a backslash and a "t" would look the same
      // as an escaped tab.
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      // Bytes of multi-byte UTF-8 characters are 0x80 or above, so they match none of the cases
      // and pass through whole.
      default:
        out += c;
    }
  }
  return out;
}

// The shortest decimal form that reads back as the same double.
std::string ShortestNumber(double value) {
  // The shortest form of a double needs at most 24 characters, so 64 cannot run out and the error
  // code is not tested. to_chars writes no terminator, hence the string is built from the end
  // pointer.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string KindName(const TXLSVariant& value) {
  switch (value.Type()) {
    case VarType::Null:
      return "null";
    case VarType::Empty:
      return "empty";
    case VarType::WideString:
      return "string";
    case VarType::Double:
      return "number";
    case VarType::Date:
      return "date";
    case VarType::Boolean:
      return "bool";
    case VarType::AnsiString:
      return "ansi";
    case VarType::Error:
      return "error";
    default:
      // The integer types share one name, so they are tested as a group here and not case by case.
      return value.IsIntegerKind() ? "int" : "other";
  }
}

// Must cover the same types as KindName, since the two columns are read together. Null, empty and
// unknown kinds give no text, and only the kind column tells them from an empty string. A date is
// printed as its serial number.
std::string ValueText(const TXLSVariant& value) {
  switch (value.Type()) {
    case VarType::WideString:
      return Escaped(WideToUtf8(value.AsWide()));
    case VarType::AnsiString:
      return Escaped(WideToUtf8(AnsiToWide(value.AsAnsi())));
    case VarType::Double:
    case VarType::Date:
      return ShortestNumber(value.AsDouble());
    case VarType::Boolean:
      return value.AsBool() ? "TRUE" : "FALSE";
    case VarType::Error:
      return std::to_string(value.ErrorCode());
    default:
      return value.IsIntegerKind() ? std::to_string(value.AsInt()) : "";
  }
}

void DumpSheet(TXLSWorkbook& workbook, int position) {
  IXLSWorksheet& sheet = *workbook.Worksheets().Item(position);
  // Positions first: reading a value evaluates formulas, which is kept out
  // of the walk over the cell store.
  std::vector<std::pair<int, int>> cells;
  // The walk only collects positions, counted from 0, and the loop below reads the values once it
  // is over.
  workbook.ForEachSheetCell(position, 0, 0, MaxRow, MaxCol, [&](int row, int col) {
    cells.emplace_back(row, col);
    return true;
  });
  const std::string head = std::to_string(position) + "\t" + Escaped(WideToUtf8(sheet.Name()));
  const TXLSRef<IXLSRange> range = sheet.Cells();
  for (const auto& [row, col] : cells) {
    // Item counts rows and columns from 1 and the cell store from 0, so the stored cell (1, 11) is
    // read as Item(2, 12), which is L2.
    const TXLSRef<IXLSRange> item = range->Item(row + 1, col + 1);
    const TXLSVariant value = item->Value();
    std::string formula;
    const TXLSCellRef* cell = sheet.CellHeap().GetCell(row, col);
    // The formula column is filled for cells stored as formulas only. A constant leaves it empty.
    if (cell && cell->Kind == ckFormula) {
      const TXLSVariant text = item->Formula();
      if (text.Type() == VarType::AnsiString)
        formula = Escaped(WideToUtf8(AnsiToWide(text.AsAnsi())));
    }
    // Each line has six fields, and one without a formula ends in a tab. The twin test splits
    // lines at tabs and compares cells by these positions, so a change in number or order must be
    // made there too.
    std::cout << head << '\t' << A1Reference(row, col) << '\t' << KindName(value) << '\t'
              << ValueText(value) << '\t' << formula << '\n';
  }
}

// Sheets are printed before the result of the open is looked at, so a read that stopped part way
// still shows what it got.
int RunDump(const TParsedArgs& args) {
  const std::string& file = args.arguments[0];
  const TXLSRef<TXLSWorkbook> workbook(new TXLSWorkbook());
  const int result = OpenWorkbook(*workbook, WorkbookFileName(file));
  const int sheets = workbook->Worksheets().Count();
  for (int position = 1; position <= sheets; ++position) DumpSheet(*workbook, position);
  // Keeps the cells ahead of the messages that follow on standard error.
  std::cout.flush();
  const TXLSReadReport& report = workbook->ReadReport();
  // Passed-over cells are only reported and leave the exit status as it is.
  if (report.PassedOverCells > 0)
    std::cerr << "tarnwick-cli dump: " << file << ": " << report.PassedOverCells
              << " cells beyond row 65536 or column IV were passed over\n";
  // Result 1 is the successful open. A stop reason can still come with it and is then printed as a
  // note, with status 0.
  if (result == 1) {
    if (!report.StopReason.empty())
      std::cerr << "tarnwick-cli dump: " << file << ": " << report.StopReason << "\n";
    return 0;
  }
  // The reason of a failed read follows its code.
  std::string outcome = DescribeOpenResult(result);
  if (!report.StopReason.empty()) outcome += ": " + report.StopReason;
  // The sheet count tells a partial read from a failed one: with at least one sheet the status is
  // 1, with none it is 2.
  if (sheets > 0) {
    std::cerr << "tarnwick-cli dump: " << file << ": the read stopped with " << outcome
              << "; the cells read before are shown\n";
    return 1;
  }
  std::cerr << "tarnwick-cli dump: " << file << ": nothing could be read: " << outcome << "\n";
  return 2;
}

}  // namespace

// No options are declared, so a word with a leading dash other than help or "--" is a usage error.
TCommand DumpCommand() {
  return {"dump",
          {"FILE"},
          {},
          "print every cell of a workbook as Tarnwick reads it",
          "Opens FILE as the poll does and prints one tab-separated line per cell\n"
          "that exists in a sheet's cell store, sheet by sheet, rows down and\n"
          "columns across: sheet position, sheet name, reference (A1), the kind\n"
          "of the value (null, empty, string, number, date, bool, int, ansi,\n"
          "error, other), the value and, for a formula cell, its formula text.\n"
          "Numbers and date serials are given in their shortest exact decimal\n"
          "form; backslash, tab, CR and LF in texts are escaped as \\\\, \\t, \\r, \\n.\n\n"
          "Exit status: 0 when the whole file was read; 1 when the read stopped\n"
          "after some sheets (they are printed); 2 when nothing could be read.",
          RunDump};
}

}  // namespace tarnwick::cli
