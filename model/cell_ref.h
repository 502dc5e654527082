// One existing cell of a sheet's cell store: its position, its own format,
// the kind of value it holds and that value, and the merge flags. Cells are
// created by the store the first time anything is stored at a position and
// live until the store dies; clearing a cell leaves its record as a blank.
//
// The record is kept small (16 bytes) because a sheet can hold a million
// of them: the number, the shared-string index and the formula share
// storage (only the one the kind names is live), the merged area
// itself lives in the sheet's merged-area table, and comments live beside
// the cells in the store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace tarnwick {

class TXLSCompiledFormula;

// The bounds of every coordinate: rows 0..MaxRow, columns 0..MaxCol.
inline constexpr int MaxRow = 65535;
inline constexpr int MaxCol = 255;

enum TXLSCellKind : uint8_t {
  ckBlank = 0,    // no value: a formatted empty cell or a cleared one
  ckString = 1,   // StringIndex into the workbook's shared string table
  ckNumber = 2,   // Number
  ckDate = 3,     // Number as a date serial (days since 1899-12-30)
  ckFormula = 4,  // Formula; the value is computed when read
};

// A cell's comment.
struct TXLSComment {
  std::u16string Text;
};

// The shared-string index of a cell whose string was released.
inline constexpr uint32_t kReleasedString = 0xFFFFFFFFu;

// Only the cell store constructs and destroys cells.
struct TXLSCellRef {
  TXLSCellRef() {}  // NOLINT: the value's union starts as the number 0
  TXLSCellRef(const TXLSCellRef&) = delete;
  TXLSCellRef& operator=(const TXLSCellRef&) = delete;
  // Frees the formula of a formula cell.
  ~TXLSCellRef();

  // The formula of a formula cell, nullptr for any other kind.
  TXLSCompiledFormula* Formula() const { return Kind == ckFormula ? formula_.get() : nullptr; }
  // Makes the cell a formula cell holding formula; a formula it held is
  // freed first. Anything else it held must have been let go.
  void SetFormula(std::unique_ptr<TXLSCompiledFormula> formula);
  // SetFormula for a cell of any kind but ckFormula: it has nothing to free.
  void SetBlankFormula(std::unique_ptr<TXLSCompiledFormula>&& formula) {
    std::construct_at(&formula_, std::move(formula));
    Kind = ckFormula;
  }
  // Frees the formula of a formula cell, which becomes a blank.
  void ReleaseFormula();

  // The value, of the member the kind names. The formula's owner is
  // constructed when the cell becomes a formula cell and destroyed when it
  // stops being one, so that it owns its formula exactly while Kind is
  // ckFormula.
  union {
    double Number = 0;     // ckNumber, ckDate
    uint32_t StringIndex;  // ckString: 1-based index into the shared string table
    std::unique_ptr<TXLSCompiledFormula> formula_;  // ckFormula
  };
  int32_t XF = 0;  // the cell's own XF index; 0 or less: no format of its own
  uint16_t Row = 0;
  uint8_t Col = 0;
  TXLSCellKind Kind : 3 = ckBlank;
  bool Merged : 1 = false;       // the cell lies in a merged area
  bool MergeMaster : 1 = false;  // the cell is the top-left cell of its merged area

  // A merged cell other than the top-left one: it reads as Null and takes
  // no value.
  bool MergedNonMaster() const { return Merged && !MergeMaster; }
};

static_assert(sizeof(TXLSCellRef) == 16, "a cell takes 16 bytes");

}  // namespace tarnwick
