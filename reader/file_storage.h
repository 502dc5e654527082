// An in-memory copy of a storage of the workbook file (the macro project):
// storages and streams with their names, in the order the container lists
// them, each stream with its bytes, so that a later save can write the
// storage back unchanged.
//
// The bytes copied are bounded by a budget: streams of a sound file never
// share sectors, so all of them together hold at most the file's size,
// while a damaged directory could name one long chain from thousands of
// entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "reader/blob.h"
#include "reader/compound_file.h"

namespace tarnwick {

class TXLSFileItem {
 public:
  explicit TXLSFileItem(std::u16string name) : Name(std::move(name)) {}
  virtual ~TXLSFileItem() = default;

  // Reads this element, found by Name, from parent, copying at most budget
  // bytes of streams and taking what it copies off budget. 1 on success,
  // -1 when it cannot be opened, its streams need more than budget, or a
  // nested element fails.
  virtual int Load(const TCompoundStorage& parent, uint64_t& budget) = 0;
  // The same within the size of the file that parent lies in.
  int Load(const TCompoundStorage& parent) {
    uint64_t budget = parent.FileBytes();
    return Load(parent, budget);
  }

  std::u16string Name;  // the element's name inside its parent storage
};

class TXLSFileStorage : public TXLSFileItem {
 public:
  using TXLSFileItem::Load;
  using TXLSFileItem::TXLSFileItem;

  // Opens the sub-storage Name of parent and appends one item per element
  // (a storage for type 1, a stream for any other type), loading each at
  // once; stops at the first item whose Load does not return 1. Returns the
  // last item's result, 1 for an empty storage, -1 when the storage cannot
  // be opened. On failure the items loaded so far stay; the caller drops
  // the whole tree.
  int Load(const TCompoundStorage& parent, uint64_t& budget) override;

  // Creates a storage named name and loads it from parent within the size
  // of parent's file; nullptr when Load does not return 1, so a failure
  // leaves no tree.
  static std::unique_ptr<TXLSFileStorage> LoadFrom(const TCompoundStorage& parent,
                                                   std::u16string name);

  int32_t Count() const { return static_cast<int32_t>(Items.size()); }

  std::vector<std::unique_ptr<TXLSFileItem>> Items;  // owned, in enumeration order
};

class TXLSFileStream : public TXLSFileItem {
 public:
  TXLSFileStream(std::u16string name, int32_t size) : TXLSFileItem(std::move(name)), Size(size) {}
  using TXLSFileItem::Load;

  // Opens the stream Name of parent and copies up to Size bytes into Data,
  // whose DataLength becomes the count actually read. -1 when the stream
  // cannot be opened or its bytes exceed budget.
  int Load(const TCompoundStorage& parent, uint64_t& budget) override;

  int32_t Size;                    // low 32 bits of the enumerated size
  std::unique_ptr<TXLSBlob> Data;  // none before Load
};

}  // namespace tarnwick
