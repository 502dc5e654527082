// List of named objects.
#include "base/obj_list.h"

namespace tarnwick {

namespace {
constexpr size_t kGrowth = 50;
}

TXLSObjList::TXLSObjList() : name_index_(std::make_unique<THashInteger>()) {
  items_.reserve(kGrowth);
}

int32_t TXLSObjList::Add(std::unique_ptr<TXLSObjEntry> entry) {
  ++generation_;
  if (const THashEntry* found = name_index_->Find(entry->Name)) {
    const int32_t index = static_cast<const THashIntEntry*>(found)->Value;
    const int64_t position = int64_t{index} - base_index_;
    // A name indexed under a different base index no longer points into
    // the list; the entry is then appended like a new one.
    if (position >= 0 && position < Count()) {
      items_[position] = std::move(entry);
      return index;
    }
  }
  if (items_.size() == items_.capacity()) items_.reserve(items_.capacity() + kGrowth);
  const int32_t index = Count() + base_index_;
  name_index_->SetValue(entry->Name, index);
  items_.push_back(std::move(entry));
  return index;
}

TXLSObjEntry* TXLSObjList::Item(int32_t index) const {
  const int64_t position = int64_t{index} - base_index_;
  return position >= 0 && position < Count() ? items_[position].get() : nullptr;
}

void TXLSObjList::Clear() {
  std::vector<std::unique_ptr<TXLSObjEntry>>().swap(items_);
  items_.reserve(kGrowth);
  name_index_ = std::make_unique<THashInteger>();
  ++generation_;
}

}  // namespace tarnwick
