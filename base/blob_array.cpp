// Record group keyed by the decimal text of each body's position.
#include "base/blob_array.h"

#include <utility>

namespace tarnwick {

void TXLSBlobArray::SetBlob(uint32_t index, std::unique_ptr<TXLSBlob> blob) {
  positions_.FindOrAdd(*this, index)->Blob = std::move(blob);
}

std::unique_ptr<TXLSBlob> TXLSBlobArray::TakeBlob(uint32_t index) {
  THashXLSBlobEntry* entry = positions_.Find(*this, index);
  return entry ? std::move(entry->Blob) : nullptr;
}

std::unique_ptr<THashEntry> TXLSBlobArray::CreateEntry() const {
  return std::make_unique<THashXLSBlobEntry>();
}

}  // namespace tarnwick
