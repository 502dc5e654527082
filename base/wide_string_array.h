// Sparse array of wide strings addressed by an unsigned 32-bit index; any
// index may be set without the ones below it. Built on the hash table with
// the decimal text of the index as key; the indexes are also kept in a
// direct index, so reading and writing by index costs no hashing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/hash.h"
#include "base/position_index.h"

namespace tarnwick {

struct THashWideStringEntry : THashEntry {
  std::u16string Value;
};

class TWideStringArray : public THash {
 public:
  // The text at index, or the empty string when it was never set. The
  // reference stays valid until the index is set again or the array is
  // destroyed.
  const std::u16string& GetItem(uint32_t index) const {
    const THashWideStringEntry* entry = positions_.Find(*this, index);
    return entry ? entry->Value : Empty();
  }
  void SetItem(uint32_t index, std::u16string text);

 protected:
  std::unique_ptr<THashEntry> CreateEntry() const override;

 private:
  static const std::u16string& Empty();

  TPositionIndex<THashWideStringEntry> positions_;
};

}  // namespace tarnwick
