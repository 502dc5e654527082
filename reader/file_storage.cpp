// Copying a storage of the workbook file into memory.
#include "reader/file_storage.h"

#include <algorithm>

namespace tarnwick {

int TXLSFileStorage::Load(const TCompoundStorage& parent, uint64_t& budget) {
  std::unique_ptr<TCompoundStorage> storage = parent.OpenStorage(Name);
  if (!storage) return -1;
  int result = 1;
  for (TCompoundElement& element : storage->Elements()) {
    std::unique_ptr<TXLSFileItem> item;
    if (element.Type == kCompoundStorage) {
      item = std::make_unique<TXLSFileStorage>(std::move(element.Name));
    } else {
      const auto size = static_cast<int32_t>(static_cast<uint32_t>(element.Size));
      item = std::make_unique<TXLSFileStream>(std::move(element.Name), size);
    }
    TXLSFileItem& added = *item;
    Items.push_back(std::move(item));
    result = added.Load(*storage, budget);
    if (result != 1) break;
  }
  return result;
}

std::unique_ptr<TXLSFileStorage> TXLSFileStorage::LoadFrom(const TCompoundStorage& parent,
                                                           std::u16string name) {
  auto storage = std::make_unique<TXLSFileStorage>(std::move(name));
  if (storage->Load(parent) != 1) return nullptr;
  return storage;
}

// The blob is sized by what the stream can deliver, not by the enumerated
// size alone, so a damaged size cannot demand memory the file does not back.
int TXLSFileStream::Load(const TCompoundStorage& parent, uint64_t& budget) {
  std::unique_ptr<TCompoundStream> stream = parent.OpenStream(Name);
  if (!stream) return -1;
  const uint64_t wanted = std::min<uint64_t>(static_cast<uint32_t>(Size), stream->Available());
  if (wanted > budget) return -1;
  budget -= wanted;
  Data = std::make_unique<TXLSBlob>(static_cast<uint32_t>(wanted));
  const uint32_t got = Data->Capacity() ? stream->Read(Data->Data(), Data->Capacity()) : 0;
  Data->SetDataLength(got);
  return 1;
}

}  // namespace tarnwick
