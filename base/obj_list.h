// List of named objects addressed by an external index (position + base
// index), with a name index: the base of the style table. Adding an entry
// whose name is already present replaces the entry at that place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/hash_tables.h"

namespace tarnwick {

struct TXLSObjEntry {
  explicit TXLSObjEntry(std::u16string name) : Name(std::move(name)) {}
  virtual ~TXLSObjEntry() = default;
  std::u16string Name;
};

class TXLSObjList {
 public:
  TXLSObjList();
  TXLSObjList(const TXLSObjList&) = delete;
  TXLSObjList& operator=(const TXLSObjList&) = delete;
  virtual ~TXLSObjList() = default;

  uint16_t BaseIndex() const { return base_index_; }
  void SetBaseIndex(uint16_t base) {
    base_index_ = base;
    ++generation_;
  }
  // Advances whenever what Item gives for some index may have changed (Add,
  // Clear, a new base index); changes made to an entry through Item are
  // not counted.
  uint64_t Generation() const { return generation_; }

  // Takes the entry; returns its external index (the old one when the name
  // was present).
  int32_t Add(std::unique_ptr<TXLSObjEntry> entry);
  // The entry at index, or nullptr outside the list.
  TXLSObjEntry* Item(int32_t index) const;
  void Clear();

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  int32_t Capacity() const { return static_cast<int32_t>(items_.capacity()); }

 private:
  std::unique_ptr<THashInteger> name_index_;
  std::vector<std::unique_ptr<TXLSObjEntry>> items_;
  uint16_t base_index_ = 1;
  uint64_t generation_ = 0;
};

}  // namespace tarnwick
