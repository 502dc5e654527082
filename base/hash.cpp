// Chained hash table keyed by wide text.
#include "base/hash.h"

#include "base/host_conversions.h"

namespace tarnwick {

namespace {
// Finds an entry by hashing its key, taking the low bits through mask_ as the bucket and walking
// that bucket's chain. The entries belong to entries_, while the chains in buckets_ link them by
// plain pointers, so growing the table moves no entry and pointers handed out earlier stay valid.
// The mask works only because the bucket count is a power of two.
constexpr uint32_t kInitialBuckets = 8;
}

THash::THash() : buckets_(kInitialBuckets, nullptr), mask_(kInitialBuckets - 1) {}

THash::~THash() = default;

uint32_t THash::HashOf(std::u16string_view key) {
  uint32_t h = 0;
  for (char16_t c : key) h = h * 33 + c;
  return h + (h >> 5);
}

THashEntry* THash::Find(std::u16string_view key) const {
  const uint32_t hash = HashOf(key);
  for (THashEntry* entry = buckets_[hash & mask_]; entry; entry = entry->Next) {
    if (entry->Hash == hash && entry->Key == key) return entry;
  }
  return nullptr;
}

THashEntry* THash::FindOrAdd(std::u16string_view key) {
  // Must run before head is taken: Double resizes buckets_, which could leave that reference
  // dangling.
  if (count_ > mask_) Double();
  const uint32_t hash = HashOf(key);
  THashEntry*& head = buckets_[hash & mask_];
  for (THashEntry* entry = head; entry; entry = entry->Next) {
    if (entry->Hash == hash && entry->Key == key) return entry;
  }
  std::unique_ptr<THashEntry> created = CreateEntry();
  THashEntry* entry = created.get();
  entries_.push_back(std::move(created));
  ++count_;
  entry->Hash = hash;
  entry->Key = key;
  entry->Next = head;
  head = entry;
  return entry;
}

// Entries that now belong to the upper half are pushed at the head of their
// new chain; those that stay keep their order.
void THash::Double() {
  const uint32_t old_count = mask_ + 1;
  buckets_.resize(size_t{old_count} * 2, nullptr);
  mask_ = old_count * 2 - 1;
  for (uint32_t i = 0; i < old_count; ++i) {
    THashEntry** link = &buckets_[i];
    while (THashEntry* entry = *link) {
      // One more bit of the hash now counts: going from 8 to 16 buckets, hash 27 leaves bucket 3
      // for 11, while hash 19 stays in 3.
      const uint32_t bucket = entry->Hash & mask_;
      if (bucket == i) {
        link = &entry->Next;
        continue;
      }
      *link = entry->Next;
      entry->Next = buckets_[bucket];
      buckets_[bucket] = entry;
    }
  }
}

std::vector<std::string> THash::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(count_);
  for (THashEntry* head : buckets_) {
    for (THashEntry* entry = head; entry; entry = entry->Next)
      keys.push_back(WideToAnsi(entry->Key));
  }
  return keys;
}

}  // namespace tarnwick
