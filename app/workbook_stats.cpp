// Reading every cell of a workbook through the range interface and tallying
// the values.
#include "app/workbook_stats.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "model/utf8.h"
#include "model/variant.h"
#include "model/workbook.h"
#include "model/worksheets.h"
#include "model/xls_object.h"

namespace tarnwick {

namespace {

// Whether the text holds a surrogate unit (D800-DFFF), tested four units at
// a time: a lane of x is 0 exactly where the unit is one.
bool HasSurrogate(const std::u16string& text) {
  constexpr uint64_t kTopBits = 0xF800F800F800F800u;
  constexpr uint64_t kSurrogate = 0xD800D800D800D800u;
  constexpr uint64_t kOnes = 0x0001000100010001u;
  constexpr uint64_t kSigns = 0x8000800080008000u;
  const char16_t* units = text.data();
  const size_t size = text.size();
  size_t i = 0;
  for (; i + 4 <= size; i += 4) {
    uint64_t word;
    std::memcpy(&word, units + i, sizeof word);
    const uint64_t x = (word & kTopBits) ^ kSurrogate;
    if (((x - kOnes) & ~x & kSigns) != 0) return true;
  }
  for (; i < size; ++i) {
    if ((units[i] & 0xF800) == 0xD800) return true;
  }
  return false;
}

// Code points of a UTF-16 text: a surrogate pair is one. Most texts have no
// surrogates and count their units.
uint64_t CodePoints(const std::u16string& text) {
  if (!HasSurrogate(text)) return text.size();
  uint64_t count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      ++i;
    }
    ++count;
  }
  return count;
}

void Tally(const TXLSVariant& value, TWorkbookStats& stats) {
  if (value.IsNull()) return;
  ++stats.Cells;
  switch (value.Type()) {
    case VarType::WideString:
      ++stats.Strs;
      stats.Chars += CodePoints(value.AsWide());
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
  const int result = workbook->Open(Utf8ToWide(path));
  IXLSWorkSheets& sheets = workbook->Worksheets();
  for (int index = 1; index <= sheets.Count(); ++index) {
    IXLSWorksheet* sheet = sheets.Item(index);
    const TXLSRef<IXLSRange> cells = sheet->Cells();
    sheet->CellHeap().VisitCells(0, 0, MaxRow, MaxCol, [&](TXLSCellRef& cell) {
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
