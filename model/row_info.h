// Per-row information of a sheet: height, format and hidden flag of the
// rows that have a record, in a two-level table of 256 blocks of 256 rows
// held in place (a record is one bit and a slot, not an allocation of its
// own), and the default the others use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "base/key_list.h"
#include "model/cell_ref.h"

namespace tarnwick {

struct TXLSRowInfo {
  uint16_t Height = 255;  // twips
  bool CustomHeight = false;
  uint32_t XF = 15;
  bool HasFormat = false;
  bool Hidden = false;
};

class TXLSRowInfoList {
 public:
  // xfTable is the workbook's XF table; it must outlive the list.
  explicit TXLSRowInfoList(TXLSKeyList& xfTable);
  ~TXLSRowInfoList();

  // Ignored unless 0 <= row <= 65535. Creates the record when absent and
  // sets its fields; the XF is xf when hasFormat is set, else 0. The use
  // of the record's XF moves to the new one, as for columns, so that a
  // format used only by a row is kept when the workbook is saved.
  // Inline: a reader sets row after row this way.
  void SetRowInfo(int row, uint16_t height, bool hidden, bool hasFormat, uint32_t xf,
                  bool customHeight) {
    if (row < 0 || row > MaxRow) return;
    TXLSRowInfo& item = GetOrCreate(row);
    const uint32_t newXF = hasFormat ? xf : 0;
    xf_table_.MoveUse(static_cast<int32_t>(item.XF), static_cast<int32_t>(newXF));
    item.Height = height;
    item.CustomHeight = customHeight;
    item.XF = newXF;
    item.HasFormat = hasFormat;
    item.Hidden = hidden;
  }
  // The record's XF, or the default's (0) for a row without one.
  uint32_t RowXF(int row) const {
    const TXLSRowInfo* item = Item(row);
    return item ? item->XF : default_.XF;
  }
  // Sets the default height from points; it becomes a custom height and
  // the default is no longer hidden.
  void SetDefaultHeight(double points);

  // The record of the row, or nullptr.
  const TXLSRowInfo* Item(int row) const {
    if (!blocks_ || static_cast<unsigned>(row) >= blocks_->size() * 256) return nullptr;
    const Block* block = (*blocks_)[row >> 8].get();
    return block && block->Has(row & 0xFF) ? &block->rows[row & 0xFF] : nullptr;
  }
  // The record of the row (0..65535), created with the default height when
  // absent. Inline: a reader sets row after row this way.
  TXLSRowInfo& GetOrCreate(int row) {
    Block* block = blocks_ ? (*blocks_)[row >> 8].get() : nullptr;
    if (!block) block = NewBlock(row >> 8);
    const int slot = row & 0xFF;
    if (!block->Has(slot)) return NewRecord(*block, row);
    return block->rows[slot];
  }
  // The height a row shows in twips: its record's, else the default's.
  uint16_t Height(int row) const;

  TXLSRowInfo& Default() { return default_; }
  const TXLSRowInfo& Default() const { return default_; }
  int FirstRow() const { return first_; }
  int LastRow() const { return last_; }
  int Count() const { return count_; }

 private:
  // Only the records whose bit is set in present are constructed: a new
  // block needs its bits cleared and no more.
  struct Block {
    Block() {}  // NOLINT: the records stay unconstructed
    bool Has(int slot) const { return (present[slot >> 6] >> (slot & 63)) & 1; }
    std::array<uint64_t, 4> present{};  // bit per slot holding a record
    union {
      TXLSRowInfo rows[256];
    };
  };
  static_assert(std::is_trivially_destructible_v<TXLSRowInfo>, "records are never destroyed");

  // The block of rows 256 * index on, made empty.
  Block* NewBlock(int index);
  // The record of a row its block lacks, made with the default height.
  TXLSRowInfo& NewRecord(Block& block, int row) {
    const int slot = row & 0xFF;
    block.present[slot >> 6] |= uint64_t{1} << (slot & 63);
    TXLSRowInfo& item = *new (&block.rows[slot]) TXLSRowInfo();
    item.Height = default_.Height;
    if (row < first_ || count_ == 0) first_ = row;
    if (row > last_ || count_ == 0) last_ = row;
    ++count_;
    return item;
  }

  TXLSKeyList& xf_table_;
  // Made with the first record: a sheet without row records holds none.
  std::unique_ptr<std::array<std::unique_ptr<Block>, 256>> blocks_;
  TXLSRowInfo default_;
  int first_ = 0, last_ = 0, count_ = 0;
};

}  // namespace tarnwick
