// Per-column information of a sheet: width, format and hidden flag of the
// columns that have a record, and the default that the others use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace tarnwick {

class TXLSKeyList;

struct TXLSColumnInfo {
  uint16_t Width = 2340;  // 1/256 of a character width
  uint32_t XF = 15;
  bool Hidden = false;
};

class TXLSColumnInfoList {
 public:
  // xfTable is the workbook's XF table, which counts the uses of the
  // columns' XFs; it must outlive the list.
  explicit TXLSColumnInfoList(TXLSKeyList& xfTable);
  ~TXLSColumnInfoList();

  // Ignored unless 0 <= col <= 255. Creates the record when absent, sets
  // hidden and width, and moves the record's XF use to xf.
  void SetColumnInfo(int col, uint16_t width, uint32_t xf, bool hidden);
  // The record's XF, or the default's (0) for a column without one.
  uint32_t ColumnXF(int col) const {
    const TXLSColumnInfo* item = Item(col);
    return item ? item->XF : default_.XF;
  }
  // Sets the default width from characters.
  void SetDefaultWidth(double characters);

  // The record of the column, or nullptr.
  const TXLSColumnInfo* Item(int col) const {
    return items_ && static_cast<unsigned>(col) < items_->size() ? (*items_)[col].get() : nullptr;
  }
  // The record of the column (0..255), created as a copy of the default
  // when absent.
  TXLSColumnInfo& GetOrCreate(int col);
  // The width a column shows: its record's, else the default's.
  uint16_t Width(int col) const;

  TXLSColumnInfo& Default() { return default_; }
  const TXLSColumnInfo& Default() const { return default_; }
  // Bounds and count of the columns that have a record; all 0 when none.
  int FirstCol() const { return first_; }
  int LastCol() const { return last_; }
  int Count() const { return count_; }

 private:
  TXLSKeyList& xf_table_;
  // Made with the first record: a sheet without column records (most of
  // them) holds none.
  std::unique_ptr<std::array<std::unique_ptr<TXLSColumnInfo>, 256>> items_;
  TXLSColumnInfo default_;
  int first_ = 0, last_ = 0, count_ = 0;
};

}  // namespace tarnwick
