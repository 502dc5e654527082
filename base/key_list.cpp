// Keyed list with use counts.
#include "base/key_list.h"

#include <algorithm>

namespace tarnwick {

namespace {
// Entries sit in a vector by position, while a hash maps each key to its external index, so
// lookups work in both directions. Stores write to both, and ChangeKey moves one reference between
// entries, appending only when no equal key is found. The use-count methods write through a cached
// pointer into the vector, so any change to its storage or to count_ must be followed by
// CountedRangeChanged. Compact then copies the fixed and used entries out in position order.
constexpr size_t kGrowth = 50;
}

TXLSKeyList::TXLSKeyList() : key_index_(std::make_unique<THashInteger>()) {
  items_.reserve(kGrowth);
}

void TXLSKeyList::Clear() {
  key_index_ = std::make_unique<THashInteger>();
  // Swapping with an empty vector releases the storage, which clear() would keep.
  std::vector<TXLSKeyEntry>().swap(items_);
  items_.reserve(kGrowth);
  count_ = 0;
  CountedRangeChanged();
  // Nothing is left to be in use.
  used_items_.clear();
  used_count_ = 0;
  ++generation_;
}

int32_t TXLSKeyList::PositionOf(int32_t index) const {
  // Widened to 64 bits so that subtracting the base from a very low index cannot overflow.
  const int64_t position = int64_t{index} - base_index_;
  return position >= 0 && position < count_ ? static_cast<int32_t>(position) : -1;
}

// Grows in steps of 50: from a capacity of 50, a size of 51 asks for 100. Reallocation leaves
// counted_items_ pointing at freed storage, so callers refresh it with CountedRangeChanged before
// any use is counted.
void TXLSKeyList::Reserve(size_t size) {
  size_t capacity = items_.capacity();
  if (size <= capacity) return;
  while (capacity < size) capacity += kGrowth;
  items_.reserve(capacity);
}

const std::u16string& TXLSKeyList::KeyAt(int32_t index) const {
  const int32_t position = PositionOf(index);
  return position < 0 ? default_key_ : items_[position].Key;
}

const TXLSKeyEntry* TXLSKeyList::EntryAt(int32_t index) const {
  const int32_t position = PositionOf(index);
  return position < 0 ? nullptr : &items_[position];
}

void TXLSKeyList::PutAt(int32_t index, std::u16string_view key) {
  const int64_t position = int64_t{index} - base_index_;
  if (position < 0) return;
  if (position >= count_) {
    Reserve(static_cast<size_t>(position) + 1);
    // Positions skipped over read as the default key until stored.
    items_.resize(static_cast<size_t>(position) + 1, TXLSKeyEntry{default_key_});
    count_ = static_cast<int32_t>(items_.size());
    CountedRangeChanged();
  }
  ++generation_;
  TXLSKeyEntry& entry = items_[position];
  entry = TXLSKeyEntry{std::u16string(key)};
  key_index_->SetValue(key, index);
  if (position >= fixed_count_) {
    entry.UseCount = 1;
    ++used_count_;
  }
}

int32_t TXLSKeyList::Append(std::u16string_view key) {
  ++generation_;
  Reserve(items_.size() + 1);
  items_.push_back(TXLSKeyEntry{std::u16string(key)});
  const int32_t position = count_++;
  CountedRangeChanged();
  const int32_t index = position + base_index_;
  key_index_->SetValue(key, index);
  if (position >= fixed_count_) {
    items_.back().UseCount = 1;
    ++used_count_;
  }
  return index;
}

int32_t TXLSKeyList::ChangeKey(int32_t index, std::u16string_view key) {
  const int64_t position = int64_t{index} - base_index_;
  // index above the base means position is at least 1, so the subscript is never negative.
  if (index > base_index_ && position < count_ && items_[position].Key == key) return index;
  // A stored index below 1 counts as absent, so with base index 0 the key of
  // position 0 is never found and gets an entry of its own.
  const int32_t found = key_index_->GetValue(key);
  if (found < 1) {
    // A counted entry is appended with one use already, so only the old reference remains to be
    // released.
    const int32_t added = Append(key);
    ReleaseUse(index);
    return added;
  }
  // When found equals index, the release and the add cancel out.
  ReleaseUse(index);
  AddUse(found);
  return found;
}

void TXLSKeyList::SetIndexOf(std::u16string_view key, int32_t index) {
  key_index_->SetValue(key, index);
}

void TXLSKeyList::ResetUsage() {
  // The generation stays as it is because no key changes.
  for (TXLSKeyEntry& entry : items_) entry.UseCount = 0;
  used_count_ = 0;
}

void TXLSKeyList::Compact() {
  used_items_.clear();
  // The sum is only a size hint; max keeps a negative value from turning into a huge size_t.
  used_items_.reserve(static_cast<size_t>(std::max(0, fixed_count_ + used_count_)));
  for (int32_t position = 0; position < count_; ++position) {
    TXLSKeyEntry& entry = items_[position];
    if (position < fixed_count_ || entry.UseCount > 0) {
      // The numbers are written to the list's entry before it is copied, so both the list and the
      // used items carry them.
      entry.CompactIndex = static_cast<int32_t>(used_items_.size()) + 1;
      entry.Position = position;
      used_items_.push_back(entry);
    } else {
      entry.CompactIndex = 0;
    }
  }
  used_count_ = static_cast<int32_t>(used_items_.size());
}

int32_t TXLSKeyList::CompactIndex(int32_t index) const {
  const int32_t position = PositionOf(index);
  return position < 0 ? 0 : items_[position].CompactIndex;
}

}  // namespace tarnwick
