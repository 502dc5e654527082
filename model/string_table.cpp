// The pooled string table: pages of entries, the free-index stack with its
// growth and shrinking steps, and the text index.
#include "model/string_table.h"

#include <bit>

#include "base/compiler_hints.h"
#include "base/hash.h"
#include "base/utf16.h"

namespace tarnwick {

namespace {

constexpr int32_t kPage = TXLSIncrementArray::kSize;
// The page table and the free stack grow and shrink in steps of 100 slots;
// they shrink once more than 200 slots stand unused.
constexpr int32_t kStep = 100;
constexpr int32_t kSlack = 200;

constexpr uint32_t kInitialBuckets = 8;

}  // namespace

const TXLSStringEntry TXLSStringTable::kEmptyEntry{};

void TXLSStringEntry::Assign(std::u16string_view text) {
  Clear();
  const auto length = static_cast<uint32_t>(text.size());
  char16_t* out = units_;
  if (length > kInline) {
    out = new char16_t[length];
    std::memcpy(units_, &out, sizeof out);
  }
  if (length > 0) std::memcpy(out, text.data(), length * sizeof(char16_t));
  length_ = length;
  in_bmp_ = !HoldsSurrogate(text);
}

void TXLSStringEntry::Clear() {
  if (length_ > kInline) delete[] Block();
  length_ = 0;
  in_bmp_ = 1;
}

TXLSStringTable::TXLSStringTable() : buckets_(kInitialBuckets, -1) {}

TXLSStringTable::~TXLSStringTable() = default;

int32_t TXLSStringTable::AddString(std::u16string_view text) {
  ++totalRefs_;
  const uint32_t hash = THash::HashOf(text);
  if (int32_t found = Lookup(text, hash); found > 0) {
    ++counts_[found];
    return found;
  }
  ++unique_;
  const int32_t index = NewIndex();
  counts_[index] = 1;
  saveIndexes_[index] = -1;
  At(index).Assign(text);
  Insert(hash, index);
  return index;
}

TARNWICK_NOINLINE int32_t TXLSStringTable::Rehint(TXLSStringHint& hint, std::u16string_view text) {
  hint.Index = AddStringAt(hint.Index, text);
  hint.Generation = static_cast<uint32_t>(generation_);
  return hint.Index;
}

int32_t TXLSStringTable::NewIndex() {
  if (freeTop_ > 0) {
    const int32_t index = freeStack_[--freeTop_];
    if (static_cast<int32_t>(freeStack_.size()) - freeTop_ > kSlack) {
      freeStack_.resize(freeStack_.size() - kStep);
    }
    return index;
  }
  const int32_t index = ++highest_;
  if (index / kPage >= static_cast<int32_t>(pages_.size())) {
    pages_.resize(pages_.size() + kStep);
  }
  if (index >= allocatedSlots_) {
    pages_[index / kPage] = std::make_unique_for_overwrite<TXLSIncrementArray>();
    allocatedSlots_ += kPage;
    FitSlots();
  }
  return index;
}

void TXLSStringTable::ReleaseString(int32_t index) {
  if (index < 1 || index > highest_) return;
  int32_t& count = counts_[index];
  if (count == 0) return;
  --totalRefs_;
  if (--count > 0) return;
  --unique_;
  ++generation_;
  TXLSStringEntry& entry = At(index);
  Remove(THash::HashOf(entry.Text()), index);
  entry.Clear();
  FreeIndex(index);
}

void TXLSStringTable::FreeIndex(int32_t index) {
  if (index != highest_) {
    if (freeTop_ == static_cast<int32_t>(freeStack_.size())) {
      freeStack_.resize(freeStack_.size() + kStep);
    }
    freeStack_[freeTop_++] = index;
    return;
  }
  // Only the highest index itself goes; free indexes below it stay stacked.
  --highest_;
  if (allocatedSlots_ - 1 - highest_ > kSlack) {
    allocatedSlots_ -= kPage;
    pages_[allocatedSlots_ / kPage].reset();
  }
  const int32_t pagesNeeded = highest_ / kPage + 1;
  if (static_cast<int32_t>(pages_.size()) - pagesNeeded > kSlack) {
    pages_.resize(pages_.size() - kStep);  // frees the pages in the cut slots
    if (allocatedSlots_ > static_cast<int32_t>(pages_.size()) * kPage) {
      allocatedSlots_ = static_cast<int32_t>(pages_.size()) * kPage;
    }
  }
  FitSlots();
}

void TXLSStringTable::FitSlots() {
  counts_.resize(static_cast<size_t>(allocatedSlots_));
  saveIndexes_.resize(static_cast<size_t>(allocatedSlots_), -1);
}

void TXLSStringTable::ReplaceString(int32_t oldIndex, int32_t newIndex) {
  // The new reference is taken before the old one goes, so that moving a
  // cell's only reference onto the same entry keeps the entry alive.
  if (RefCount(newIndex) > 0) {
    ++counts_[newIndex];
    ++totalRefs_;
  }
  if (oldIndex > 0) ReleaseString(oldIndex);
}

int32_t TXLSStringTable::RefCount(int32_t index) const {
  if (index < 1 || index > highest_) return 0;
  return counts_[index];
}

int32_t TXLSStringTable::GetSaveIndex(int32_t index) const {
  if (index < 1 || index > highest_) return -1;
  return saveIndexes_[index];
}

void TXLSStringTable::Renumber() {
  int32_t next = 0;
  for (int32_t index = 1; index <= highest_; ++index) {
    saveIndexes_[index] = counts_[index] > 0 ? next++ : -1;
  }
}

int32_t TXLSStringTable::Lookup(std::u16string_view text, uint32_t hash) const {
  for (int32_t item = buckets_[hash & mask_]; item >= 0; item = items_[item].Next) {
    const TSTHashEntry& it = items_[item];
    if (it.Hash == hash && SameText(At(it.Index).Text(), text)) return it.Index;
  }
  return 0;
}

void TXLSStringTable::Insert(uint32_t hash, int32_t index) {
  if (itemCount_ > mask_) DoubleBuckets();
  int32_t item;
  if (freeItem_ >= 0) {
    item = freeItem_;
    freeItem_ = items_[item].Next;
  } else {
    item = static_cast<int32_t>(items_.size());
    items_.push_back({});
  }
  int32_t& head = buckets_[hash & mask_];
  items_[item] = {head, hash, index};
  head = item;
  ++itemCount_;
}

void TXLSStringTable::Remove(uint32_t hash, int32_t index) {
  for (int32_t* link = &buckets_[hash & mask_]; *link >= 0; link = &items_[*link].Next) {
    const int32_t item = *link;
    if (items_[item].Hash == hash && items_[item].Index == index) {
      *link = items_[item].Next;
      items_[item].Next = freeItem_;
      freeItem_ = item;
      --itemCount_;
      return;
    }
  }
}

void TXLSStringTable::DoubleBuckets() {
  Rebucket((mask_ + 1) * 2);
}

void TXLSStringTable::Rebucket(uint32_t count) {
  const uint32_t oldCount = mask_ + 1;
  std::vector<int32_t> old = std::move(buckets_);
  mask_ = count - 1;
  buckets_.assign(count, -1);
  for (uint32_t bucket = 0; bucket < oldCount; ++bucket) {
    for (int32_t item = old[bucket]; item >= 0;) {
      const int32_t next = items_[item].Next;
      int32_t& head = buckets_[items_[item].Hash & mask_];
      items_[item].Next = head;
      head = item;
      item = next;
    }
  }
}

// Insert doubles the buckets once the items outnumber them: as many
// buckets as items leaves the count where doubling would have left it.
void TXLSStringTable::Reserve(uint32_t count) {
  const uint64_t items = uint64_t{itemCount_} + count;
  if (items > uint64_t{mask_} + 1 && items <= (uint64_t{1} << 31)) {
    Rebucket(static_cast<uint32_t>(std::bit_ceil(items)));
  }
  if (items > (uint64_t{1} << 31)) return;
  items_.reserve(static_cast<size_t>(items));
  // New entries take free indexes first, so none goes past highest_ + count.
  const uint64_t slots = (uint64_t(highest_) + count) / kPage * kPage + kPage;
  counts_.reserve(static_cast<size_t>(slots));
  saveIndexes_.reserve(static_cast<size_t>(slots));
}

}  // namespace tarnwick
