// An in-memory copy of a storage of the workbook file (the macro project):
// storages and streams with their names, in the order the container lists
// them, each stream with its bytes, so that a later save can write the
// storage back unchanged. The file readers fill it (file_storage_load.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/blob.h"

namespace tarnwick {

class TXLSFileItem {
 public:
  explicit TXLSFileItem(std::u16string name) : Name(std::move(name)) {}
  virtual ~TXLSFileItem() = default;

  std::u16string Name;  // the element's name inside its parent storage
};

class TXLSFileStorage : public TXLSFileItem {
 public:
  using TXLSFileItem::TXLSFileItem;

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }

  std::vector<std::unique_ptr<TXLSFileItem>> Items;  // owned, in enumeration order
};

class TXLSFileStream : public TXLSFileItem {
 public:
  TXLSFileStream(std::u16string name, int32_t size) : TXLSFileItem(std::move(name)), Size(size) {}

  int32_t Size;                    // low 32 bits of the enumerated size
  std::unique_ptr<TXLSBlob> Data;  // none before it is loaded
};

}  // namespace tarnwick
