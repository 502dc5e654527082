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

// Whether any of the eight units at units is a surrogate (D800-DFFF).
bool SurrogateIn8(const char16_t* units) {
  using TLanes = uint16_t __attribute__((vector_size(16)));
  TLanes lanes;
  std::memcpy(&lanes, units, sizeof lanes);
  const TLanes hits = (lanes & 0xF800) == 0xD800;
  uint64_t halves[2];
  std::memcpy(halves, &hits, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Whether the text holds a surrogate unit, tested eight units at a time; a
// text of eight or more units tests its last eight for the rest, however
// much of them was tested already.
bool HasSurrogate(const std::u16string& text) {
  const char16_t* units = text.data();
  const size_t size = text.size();
  if (size < 8) {
    for (size_t i = 0; i < size; ++i) {
      if ((units[i] & 0xF800) == 0xD800) return true;
    }
    return false;
  }
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    if (SurrogateIn8(units + i)) return true;
  }
  return i < size && SurrogateIn8(units + size - 8);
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
    case VarType::Double:  // the common number, without the kind table
      ++stats.Nums;
      stats.NumSum += value.AsDouble();
      break;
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
