/*
 * Holds the sheet-wide row default, allocates blocks on demand for the inline record creation, and
 * falls back to the default height for rows without a record.
 */
#include "model/row_info.h"

#include "base/compiler_hints.h"
#include "model/units.h"

namespace tarnwick {

TXLSRowInfoList::TXLSRowInfoList(TXLSKeyList& xfTable) : xf_table_(xfTable) {
  default_.XF = 0;
  default_.Height = 255;
  default_.CustomHeight = true;
}

TXLSRowInfoList::~TXLSRowInfoList() = default;

// Discards any block already at index (0 to 255; row 300 gives 1), so GetOrCreate calls it only
// for an empty slot.
TARNWICK_NOINLINE TXLSRowInfoList::Block* TXLSRowInfoList::NewBlock(int index) {
  if (!blocks_) blocks_ = std::make_unique<std::array<std::unique_ptr<Block>, 256>>();
  (*blocks_)[index].reset(new Block);
  return (*blocks_)[index].get();
}

// Existing records keep their height; only rows without one and records made later take the new
// default.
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
