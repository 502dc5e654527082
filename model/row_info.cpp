#include "model/row_info.h"

#include "model/cell_ref.h"
#include "model/key_list.h"
#include "model/units.h"

namespace tarnwick {

TXLSRowInfoList::TXLSRowInfoList(TXLSKeyList& xfTable) : xf_table_(xfTable) {
  default_.XF = 0;
  default_.Height = 255;
  default_.CustomHeight = true;
}

TXLSRowInfoList::~TXLSRowInfoList() = default;

TXLSRowInfo& TXLSRowInfoList::GetOrCreate(int row) {
  std::unique_ptr<Block>& block = blocks_[row >> 8];
  if (!block) block = std::make_unique<Block>();
  const int slot = row & 0xFF;
  TXLSRowInfo& item = block->rows[slot];
  if (!block->Has(slot)) {
    block->present[slot >> 6] |= uint64_t{1} << (slot & 63);
    item.Height = default_.Height;
    if (row < first_ || count_ == 0) first_ = row;
    if (row > last_ || count_ == 0) last_ = row;
    ++count_;
  }
  return item;
}

void TXLSRowInfoList::SetRowInfo(int row, uint16_t height, bool hidden, bool hasFormat, uint32_t xf,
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

void TXLSRowInfoList::SetDefaultHeight(double points) {
  default_.Height = PointsToTwips(points);
  default_.CustomHeight = true;
  default_.Hidden = false;
}

uint16_t TXLSRowInfoList::Height(int row) const {
  const TXLSRowInfo* item = Item(row);
  return item ? item->Height : default_.Height;
}

}  // namespace tarnwick
