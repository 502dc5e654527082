// Finding the entries of a table keyed by positions (the decimal text of an
// index, "7" for 7) without hashing: a vector from position to entry beside
// the hash table. The table stays the one place entries live and keep their
// keys; the vector only short-cuts lookups. Record groups and the reader's
// string arrays go through their positions once per record or per cell.
#pragma once

#include <cstdint>
#include <vector>

#include "base/hash.h"
#include "base/hash_decimal_key.h"

namespace tarnwick {

template <typename Entry>
class TPositionIndex {
 public:
  // The entry of the position in the table, or nullptr when it has none.
  Entry* Find(const THash& table, uint32_t index) const {
    if (index < entries_.size() && entries_[index]) return entries_[index];
    return FindInTable(table, index);
  }

  // The entry of the position, added to the table when absent.
  Entry* FindOrAdd(THash& table, uint32_t index) {
    if (index < entries_.size() && entries_[index]) return entries_[index];
    Entry* entry = static_cast<Entry*>(table.FindOrAdd(TDecimalKey(index)));
    // Positions grow the vector only a little beyond its end, so a sparse
    // table with far positions costs no more than their entries.
    if (index < entries_.size() + kReach) {
      if (index >= entries_.size()) entries_.resize(size_t{index} + 1, nullptr);
      entries_[index] = entry;
      ++indexed_;
    }
    return entry;
  }

 private:
  static constexpr uint32_t kReach = 64;

  // Find beyond the vector. Every entry of the table has its place in the
  // vector: the key is absent. Otherwise (an entry stored past the vector's
  // reach, or added to the table directly) the table is asked.
  Entry* FindInTable(const THash& table, uint32_t index) const;

  std::vector<Entry*> entries_;
  uint32_t indexed_ = 0;  // entries placed in the vector
};

}  // namespace tarnwick

#include "base/position_index_inline.h"
