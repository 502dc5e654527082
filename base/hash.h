// Chained hash table keyed by wide text, the base of every keyed lookup in
// the model, the reader and the formula engine.
//
// Keys are compared code unit by code unit, case-sensitively. Entries are
// only ever added (no single key is removed); the table owns them and frees
// them with itself. Subclasses supply the entry class through CreateEntry and
// downcast the entries they get back from Find and FindOrAdd.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct THashEntry {
  virtual ~THashEntry() = default;
  THashEntry* Next = nullptr;  // next entry of the same bucket chain
  uint32_t Hash = 0;           // full hash of Key
  std::u16string Key;
};

class THash {
 public:
  THash();
  THash(const THash&) = delete;
  THash& operator=(const THash&) = delete;
  virtual ~THash();

  // h = h * 33 + c over the code units, then h + (h >> 5), all modulo 2^32.
  static uint32_t HashOf(std::u16string_view key);

  // The entry holding key, or nullptr. Never changes the table.
  THashEntry* Find(std::u16string_view key) const;
  bool Contains(std::u16string_view key) const { return Find(key) != nullptr; }

  // The entry holding key, created through CreateEntry and linked at the
  // head of its chain when absent. Doubles the bucket array first whenever
  // the table holds as many entries as it has buckets, on every call.
  THashEntry* FindOrAdd(std::u16string_view key);

  // Every key as 8-bit host text, in bucket order and within a bucket in
  // chain order.
  std::vector<std::string> Keys() const;

  uint32_t Count() const { return count_; }
  uint32_t BucketCount() const { return mask_ + 1; }

 protected:
  // A new, empty entry of the subclass's entry class.
  virtual std::unique_ptr<THashEntry> CreateEntry() const = 0;

 private:
  void Double();

  std::vector<std::unique_ptr<THashEntry>> entries_;  // ownership, in creation order
  std::vector<THashEntry*> buckets_;                  // chain heads
  uint32_t mask_ = 0;
  uint32_t count_ = 0;
};

}  // namespace tarnwick
