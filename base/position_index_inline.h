// The out-of-line part of the position index (base/position_index.h), with
// its hint: the lookup in the table stays out of the callers of Find, once
// per record or cell, so that they stay small.
#pragma once

#include "base/compiler_hints.h"
#include "base/position_index.h"

namespace tarnwick {

template <typename Entry>
TARNWICK_NOINLINE Entry* TPositionIndex<Entry>::FindInTable(const THash& table,
                                                            uint32_t index) const {
  if (table.Count() == indexed_) return nullptr;
  return static_cast<Entry*>(table.Find(TDecimalKey(index)));
}

}  // namespace tarnwick
