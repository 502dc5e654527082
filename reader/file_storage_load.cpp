// Copying a storage of the workbook file into memory.
#include "reader/file_storage_load.h"

#include <algorithm>

namespace tarnwick {

namespace {

// The blob is sized by what the stream can deliver, not by the enumerated
// size alone, so a damaged size cannot demand memory the file does not back.
int LoadFileStream(TXLSFileStream& item, const TCompoundStorage& parent, uint64_t& budget) {
  std::unique_ptr<TCompoundStream> stream = parent.OpenStream(item.Name);
  if (!stream) return -1;
  const uint64_t wanted = std::min<uint64_t>(static_cast<uint32_t>(item.Size), stream->Available());
  if (wanted > budget) return -1;
  budget -= wanted;
  item.Data = std::make_unique<TXLSBlob>(static_cast<uint32_t>(wanted));
  const uint32_t got =
      item.Data->Capacity() ? stream->Read(item.Data->Data(), item.Data->Capacity()) : 0;
  item.Data->SetDataLength(got);
  return 1;
}

}  // namespace

int LoadFileStorage(TXLSFileStorage& storage, const TCompoundStorage& parent, uint64_t& budget) {
  std::unique_ptr<TCompoundStorage> opened = parent.OpenStorage(storage.Name);
  if (!opened) return -1;
  int result = 1;
  for (TCompoundElement& element : opened->Elements()) {
    if (element.Type == kCompoundStorage) {
      auto item = std::make_unique<TXLSFileStorage>(std::move(element.Name));
      TXLSFileStorage& added = *item;
      storage.Items.push_back(std::move(item));
      result = LoadFileStorage(added, *opened, budget);
    } else {
      const auto size = static_cast<int32_t>(static_cast<uint32_t>(element.Size));
      auto item = std::make_unique<TXLSFileStream>(std::move(element.Name), size);
      TXLSFileStream& added = *item;
      storage.Items.push_back(std::move(item));
      result = LoadFileStream(added, *opened, budget);
    }
    if (result != 1) break;
  }
  return result;
}

std::unique_ptr<TXLSFileStorage> LoadFileStorageFrom(const TCompoundStorage& parent,
                                                     std::u16string name) {
  auto storage = std::make_unique<TXLSFileStorage>(std::move(name));
  uint64_t budget = parent.FileBytes();
  if (LoadFileStorage(*storage, parent, budget) != 1) return nullptr;
  return storage;
}

}  // namespace tarnwick
