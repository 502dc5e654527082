// Reading every cell of a workbook through the range interface and tallying
// the values.
#include "app/workbook_stats.h"

#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/utf8.h"
#include "model/variant.h"
#include "model/workbook.h"
#include "model/worksheets.h"
#include "model/xls_object.h"

namespace tarnwick {

namespace {

// Whether the text holds a surrogate (a unit in D800..DFFF), tested eight
// units at a time: the blocks from the start, then the last eight units
// (overlapping the block before them), so a text of eight or more units
// has no rest to test one by one.
bool HasSurrogate(const char16_t* units, size_t count) {
  if (count < 8) {
    bool found = false;
    for (size_t i = 0; i < count; ++i) found |= (units[i] & 0xF800) == 0xD800;
    return found;
  }
  using TBlock = uint16_t __attribute__((vector_size(16)));
  using TFound = int16_t __attribute__((vector_size(16)));
  TFound found = {};
  const auto test = [&](size_t at) {
    TBlock block;
    std::memcpy(&block, units + at, sizeof block);
    found |= (block & 0xF800) == 0xD800;
  };
  for (size_t at = 0; at + 8 < count; at += 8) test(at);
  test(count - 8);
  uint64_t halves[2];
  std::memcpy(halves, &found, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Whether every unit of the text lies below 8000, so that it holds no
// surrogate: the units ORed together, eight at a time as in HasSurrogate,
// which is one instruction a block instead of its three.
bool AllBelow8000(const char16_t* units, size_t count) {
  if (count < 8) {
    unsigned all = 0;
    for (size_t i = 0; i < count; ++i) all |= units[i];
    return (all & 0x8000) == 0;
  }
  using TBlock = uint16_t __attribute__((vector_size(16)));
  TBlock all = {};
  const auto add = [&](size_t at) {
    TBlock block;
    std::memcpy(&block, units + at, sizeof block);
    all |= block;
  };
  // The first and last blocks first, and the second after them: a text of
  // up to 24 units, as most are, needs no loop and no count of its steps.
  add(0);
  add(count - 8);
  if (count > 16) {
    add(8);
    for (size_t at = 16; at + 8 < count; at += 8) add(at);
  }
#if defined(__SSE2__)
  // The top bit of each unit is that of its odd byte: one byte mask.
  return (_mm_movemask_epi8(std::bit_cast<__m128i>(all)) & 0xAAAA) == 0;
#else
  uint64_t halves[2];
  std::memcpy(halves, &all, sizeof halves);
  return ((halves[0] | halves[1]) & 0x8000800080008000) == 0;
#endif
}

// Code points of a UTF-16 text: a high surrogate followed by a low one is
// one. Pairs cannot overlap, so this is the units less the adjacent
// high-low pairs, counted only in a text that holds surrogates at all
// (most texts have no unit high enough to be one).
uint64_t CodePoints(const std::u16string& text) {
  if (AllBelow8000(text.data(), text.size()) || !HasSurrogate(text.data(), text.size()))
    return text.size();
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
  const int result = workbook->Open(Utf8ToWide(path));
  IXLSWorkSheets& sheets = workbook->Worksheets();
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
