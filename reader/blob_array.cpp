// Record group keyed by the decimal text of each body's position.
#include "reader/blob_array.h"

#include <utility>

#include "model/hash_decimal_key.h"

namespace tarnwick {

TXLSBlob* TXLSBlobArray::Blob(uint32_t index) const {
  const THashEntry* entry = Find(TDecimalKey(index));
  return entry ? static_cast<const THashXLSBlobEntry*>(entry)->Blob.get() : nullptr;
}

void TXLSBlobArray::SetBlob(uint32_t index, std::unique_ptr<TXLSBlob> blob) {
  static_cast<THashXLSBlobEntry*>(FindOrAdd(TDecimalKey(index)))->Blob = std::move(blob);
}

std::unique_ptr<THashEntry> TXLSBlobArray::CreateEntry() const {
  return std::make_unique<THashXLSBlobEntry>();
}

}  // namespace tarnwick
