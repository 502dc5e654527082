// The slots of the snapshot table.
#include "app/cell_snapshot.h"

#include <algorithm>

namespace tarnwick {

void TSnapshotSlot::Assign(std::string_view text) {
  length_ = static_cast<uint8_t>(std::min<size_t>(text.size(), kCapacity));
  std::copy_n(text.begin(), length_, chars_.begin());
}

}  // namespace tarnwick
