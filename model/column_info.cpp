/*
 * Creates column records on first use and moves XF uses in the workbook's table along with them.
 * SetColumnInfo builds on GetOrCreate, which copies the default at that moment, so a later change
 * of the default leaves existing records alone.
 */
#include "model/column_info.h"

#include "base/key_list.h"
#include "model/cell_ref.h"
#include "model/units.h"

namespace tarnwick {

TXLSColumnInfoList::TXLSColumnInfoList(TXLSKeyList& xfTable) : xf_table_(xfTable) {
  default_.XF = 0;
}

TXLSColumnInfoList::~TXLSColumnInfoList() = default;

TXLSColumnInfo& TXLSColumnInfoList::GetOrCreate(int col) {
  if (!items_) items_ = std::make_unique<std::array<std::unique_ptr<TXLSColumnInfo>, 256>>();
  std::unique_ptr<TXLSColumnInfo>& item = (*items_)[col];
  if (!item) {
    item = std::make_unique<TXLSColumnInfo>();
    item->Width = default_.Width;
    item->XF = default_.XF;
    xf_table_.MoveUse(15, static_cast<int32_t>(default_.XF));
    // first_ starts at 0, so without the count_ test a first record at column 5 would leave it at
    // 0.
    if (col < first_ || count_ == 0) first_ = col;
    if (col > last_ || count_ == 0) last_ = col;
    ++count_;
  }
  return *item;
}

void TXLSColumnInfoList::SetColumnInfo(int col, uint16_t width, uint32_t xf, bool hidden) {
  if (col < 0 || col > MaxCol) return;
  TXLSColumnInfo& item = GetOrCreate(col);
  item.Hidden = hidden;
  item.Width = width;
  // Must come before item.XF is overwritten, because the old value names the XF that loses the
  // use.
  xf_table_.MoveUse(static_cast<int32_t>(item.XF), static_cast<int32_t>(xf));
  item.XF = xf;
}

void TXLSColumnInfoList::SetDefaultWidth(double characters) {
  default_.Width = CharactersToWidthUnits(characters);
}

uint16_t TXLSColumnInfoList::Width(int col) const {
  const TXLSColumnInfo* item = Item(col);
  return item ? item->Width : default_.Width;
}

}  // namespace tarnwick
