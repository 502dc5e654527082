// Reading every cell of a workbook through the range interface and tallying
// the values.
#include "app/workbook_stats.h"

#include <cinttypes>
#include <cstdio>

#include "base/utf16.h"
#include "base/utf8.h"
#include "base/variant.h"
#include "base/xls_object.h"
#include "model/workbook.h"
#include "model/worksheets.h"
#include "open/workbook_open.h"

namespace tarnwick {

namespace {

// Code points of a UTF-16 text: a high surrogate followed by a low one is
// one. Pairs cannot overlap, so this is the units less the adjacent
// high-low pairs, counted only in a text that holds surrogates at all.
uint64_t CodePoints(const std::u16string& text) {
  if (!HoldsSurrogate(text)) return text.size();
  uint64_t pairs = 0;
  for (size_t i = 1; i < text.size(); ++i) {
    pairs += (text[i - 1] & 0xFC00) == 0xD800 && (text[i] & 0xFC00) == 0xDC00;
  }
  return text.size() - pairs;
}

void Tally(const TXLSVariant& value, TWorkbookStats& stats) {
  if (value.IsNull()) return;
  ++stats.Cells;
  switch (value.Type()) {
    case VarType::Double:  // the common number, without the kind table
      ++stats.Nums;
      stats.NumSum += value.AsDouble();
      break;
    case VarType::WideString:
      ++stats.Strs;
      stats.Chars += value.KnownInBMP() ? value.AsWide().size() : CodePoints(value.AsWide());
      break;
    case VarType::AnsiString:
      // 8-bit texts go through a single-byte code page: a byte is a character.
      ++stats.Strs;
      stats.Chars += value.AsAnsi().size();
      break;
    default:
      if (value.IsNumeric()) {
        ++stats.Nums;
        stats.NumSum += value.AsDouble();
      }
      break;
  }
}

}  // namespace

std::string TWorkbookStats::Line() const {
  char line[160];
  std::snprintf(line, sizeof line,
                "cells=%" PRIu64 " nums=%" PRIu64 " numsum=%.10e strs=%" PRIu64 " chars=%" PRIu64,
                Cells, Nums, NumSum, Strs, Chars);
  return line;
}

int CountWorkbookStats(const std::string& path, TWorkbookStats& stats) {
  stats = TWorkbookStats{};
  TXLSRef<TXLSWorkbook> workbook(new TXLSWorkbook());
  const int result = OpenWorkbook(*workbook, Utf8ToWide(path));
  IXLSWorkSheets& sheets = workbook->Worksheets();
  stats.Sheets = sheets.Count();
  for (int index = 1; index <= sheets.Count(); ++index) {
    IXLSWorksheet* sheet = sheets.Item(index);
    const TXLSRef<IXLSRange> cells = sheet->Cells();
    // Reading values creates no cells.
    sheet->CellHeap().VisitCellsReadOnly(0, 0, MaxRow, MaxCol, [&](TXLSCellRef& cell) {
      if (const TXLSRef<IXLSRange> item = cells->Item(cell.Row + 1, cell.Col + 1)) {
        Tally(item->Value(), stats);
      }
      return 1;
    });
  }
  workbook->Close();
  return result;
}

}  // namespace tarnwick
