// A record group: the body of a record at position 0 and the bodies of the
// CONTINUE records that followed it at positions 1, 2, ... Built on the hash
// table with the decimal text of the position as key; the positions are
// also indexed directly, so reaching a body costs no hashing.
#pragma once

#include <cstdint>
#include <memory>

#include "base/blob.h"
#include "base/hash.h"
#include "base/position_index.h"

namespace tarnwick {

struct THashXLSBlobEntry : THashEntry {
  std::unique_ptr<TXLSBlob> Blob;
};

class TXLSBlobArray : public THash {
 public:
  // The body at index, or nullptr when the record was empty or the position
  // was never stored. The blob lives as long as the array (or until the
  // position is set again).
  TXLSBlob* Blob(uint32_t index) const {
    const THashXLSBlobEntry* entry = positions_.Find(*this, index);
    return entry ? entry->Blob.get() : nullptr;
  }
  // Stores blob (possibly none) at index, destroying the body stored there.
  void SetBlob(uint32_t index, std::unique_ptr<TXLSBlob> blob);
  // The holder of the body at index, the position added when absent. It
  // stays valid as long as the array, so that a caller storing body after
  // body at one position finds the position once.
  std::unique_ptr<TXLSBlob>& Holder(uint32_t index) {
    return positions_.FindOrAdd(*this, index)->Blob;
  }
  // Hands over the body at index; the position stays, holding no blob.
  std::unique_ptr<TXLSBlob> TakeBlob(uint32_t index);

 protected:
  std::unique_ptr<THashEntry> CreateEntry() const override;

 private:
  TPositionIndex<THashXLSBlobEntry> positions_;
};

}  // namespace tarnwick
