// List of unique texts.
#include "base/string_list.h"

namespace tarnwick {

namespace {
constexpr int32_t kGrowth = 50;
}

TXLSStringList::TXLSStringList()
    : capacity_(kGrowth), text_index_(std::make_unique<THashInteger>()) {
  items_.reserve(kGrowth);
}

// Capacity follows Count by 50 slots once Count has caught up with it.
void TXLSStringList::GrowIfFull() {
  // Compares with capacity_, not the vector's own capacity, which may be larger: the 50th text
  // brings Count to 50 and capacity_ to 100.
  if (Count() >= capacity_) {
    capacity_ = Count() + kGrowth;
    items_.reserve(static_cast<size_t>(capacity_));
  }
}

std::u16string TXLSStringList::Item(int32_t index) const {
  return index >= 0 && index < Count() ? items_[index] : std::u16string();
}

int32_t TXLSStringList::Add(std::u16string_view text) {
  if (const THashEntry* found = text_index_->Find(text)) {
    return static_cast<const THashIntEntry*>(found)->Value;
  }
  const int32_t index = Count();
  items_.emplace_back(text);
  GrowIfFull();
  text_index_->SetValue(text, index);
  return index;
}

void TXLSStringList::PutAt(int32_t index, std::u16string_view text) {
  if (index < 0) return;
  if (index >= Count()) {
    // Slots skipped over hold empty texts that the text index is not told of: index 5 in a list of
    // 2 leaves 2 to 4 so.
    items_.resize(static_cast<size_t>(index) + 1);
    GrowIfFull();
  }
  items_[index] = text;
  text_index_->SetValue(text, index);
}

int32_t TXLSStringList::IndexOf(std::u16string_view text) const {
  // 0 is also the index of the first text; Contains tells the two cases apart.
  return text_index_->GetValue(text);
}

bool TXLSStringList::Contains(std::u16string_view text) const {
  return text_index_->Contains(text);
}

void TXLSStringList::Clear() {
  std::vector<std::u16string>().swap(items_);
  capacity_ = kGrowth;
  items_.reserve(kGrowth);
  // With the old index kept, Add would find earlier texts and return positions that no longer
  // exist.
  text_index_ = std::make_unique<THashInteger>();
}

}  // namespace tarnwick
