// Keyed list of text keys addressed by an external index, with use counts:
// the base of the font and cell-format tables. Equal keys are found through
// the key index; entries from the fixed count on count how many cells or
// other entries refer to them, and Compact picks the entries worth saving.
//
// External index = position + base index. Indexes are never pruned: after
// PutAt overwrites a position, a key stored there earlier still maps to it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/hash_tables.h"
#include "base/xls_object.h"

namespace tarnwick {

struct TXLSKeyEntry {
  std::u16string Key;
  int32_t UseCount = 0;      // references to this entry
  int32_t CompactIndex = 0;  // 1-based place among the used items after Compact, 0 when left out
  int32_t Position = 0;      // the entry's position at the last Compact
};

class TXLSKeyList : public TXLSObject {
 public:
  TXLSKeyList();

  uint16_t BaseIndex() const { return base_index_; }
  void SetBaseIndex(uint16_t base) {
    base_index_ = base;
    CountedRangeChanged();
    ++generation_;
  }
  int32_t FixedCount() const { return fixed_count_; }
  void SetFixedCount(int32_t fixed) {
    fixed_count_ = fixed;
    CountedRangeChanged();
  }
  const std::u16string& DefaultKey() const { return default_key_; }
  void SetDefaultKey(std::u16string key) {
    default_key_ = std::move(key);
    ++generation_;
  }
  // Advances whenever what KeyAt gives for some index may have changed (a
  // store, a new entry, Clear, a new base index or default key), so that
  // values derived from the keys can be remembered until it moves. A
  // derived list may have other tables advance it too (GenerationCounter).
  uint64_t Generation() const { return generation_; }

  // Frees every entry and the key index and starts over with a new index;
  // base index, fixed count and default key stay.
  void Clear();

  // The key at index; the default key outside the list and at positions
  // that were skipped over by PutAt and never stored.
  const std::u16string& KeyAt(int32_t index) const;

  // Stores a new entry with key at index, replacing what was there and
  // growing the list to cover it, and maps key to index. A counted position
  // starts with one use. An index below the base index is ignored.
  void PutAt(int32_t index, std::u16string_view key);

  // One reference moves from the entry at index to an entry holding key
  // (index itself when it already holds key, else an equal entry, else a
  // new one appended). Returns the index the reference now points at.
  int32_t ChangeKey(int32_t index, std::u16string_view key);

  // Only maps key to index in the key index.
  void SetIndexOf(std::u16string_view key, int32_t index);

  // Use counting for counted entries; indexes outside the list or in the
  // fixed range are ignored.
  void AddUse(int32_t index) {
    const uint64_t at = CountedPosition(index);
    if (at < counted_span_) used_count_ += ++counted_items_[at].UseCount == 1;
  }
  void ReleaseUse(int32_t index) {
    const uint64_t at = CountedPosition(index);
    if (at < counted_span_) used_count_ -= --counted_items_[at].UseCount == 0;
  }
  // A use moving to where it already is changes nothing.
  void MoveUse(int32_t old_index, int32_t new_index) {
    if (old_index == new_index) return;
    ReleaseUse(old_index);
    AddUse(new_index);
  }
  // MoveUse(0, index): a use that comes from no entry, the usual case of a
  // new cell's format. While index 0 is not counted, a use of it is ignored
  // and none leaves it, so this is AddUse alone.
  void TakeUse(int32_t index) {
    if (zero_counted_) [[unlikely]] {
      if (index == 0) return;
      ReleaseUse(0);
    }
    AddUse(index);
  }
  // Whether index 0 is counted: while it is not, TakeUse is AddUse alone.
  bool ZeroCounted() const { return zero_counted_; }
  // TakeUse count times over (count >= 0), for cells made in a run: each
  // entry's count moves by the whole amount, and the used count changes as
  // it would once per use, as only an entry's own uses decide whether it
  // passes 0.
  void TakeUses(int32_t index, int32_t count) {
    if (zero_counted_) [[unlikely]] {
      if (index == 0) return;
      ChangeUses(0, -count);
    }
    ChangeUses(index, count);
  }
  void ResetUsage();

  // Rebuilds the used items: the fixed entries and every entry in use, in
  // position order, numbering them from 1 in CompactIndex.
  void Compact();
  // The entry's place after Compact, or 0 outside the list.
  virtual int32_t CompactIndex(int32_t index) const;

  int32_t Count() const { return count_; }
  int32_t Capacity() const { return static_cast<int32_t>(items_.capacity()); }
  // Counted entries in use; after Compact, the number of used items.
  int32_t UsedCount() const { return used_count_; }
  // The entry at index, or nullptr outside the list.
  const TXLSKeyEntry* EntryAt(int32_t index) const;
  const std::vector<TXLSKeyEntry>& UsedItems() const { return used_items_; }
  const THashInteger& KeyIndex() const { return *key_index_; }

 protected:
  // The counter Generation reads, for a derived list whose values also
  // depend on tables of its own: their changes advance it as well, so that
  // one compare tells whether anything derived may have changed.
  uint64_t& GenerationCounter() { return generation_; }

 private:
  // The position of index when it lies in the list, else -1.
  int32_t PositionOf(int32_t index) const;
  // The place of index among the counted entries: below counted_span_
  // exactly when index lies in the list past the fixed range.
  uint64_t CountedPosition(int32_t index) const {
    return static_cast<uint64_t>(int64_t{index} - counted_base_);
  }
  // AddUse (change above 0) or ReleaseUse (below 0) |change| times: a use
  // count going from 0 up to 1 on the way, or from 1 down to 0, moves the
  // used count once.
  void ChangeUses(int32_t index, int32_t change) {
    const uint64_t at = CountedPosition(index);
    if (at >= counted_span_) return;
    int32_t& uses = counted_items_[at].UseCount;
    const int32_t before = uses;
    uses += change;
    if (change > 0)
      used_count_ += before < 1 && uses >= 1;
    else
      used_count_ -= before >= 1 && uses <= 0;
  }
  // Called whenever the base index, the fixed count, count_ or the storage
  // of items_ changes.
  void CountedRangeChanged() {
    const int32_t first = std::max(fixed_count_, 0);
    counted_base_ = int64_t{base_index_} + first;
    counted_span_ = static_cast<uint64_t>(std::max(count_ - first, 0));
    counted_items_ = items_.data() + std::min(first, count_);
    zero_counted_ = CountedPosition(0) < counted_span_;
  }
  // Makes room for one more store at the end.
  void Reserve(size_t size);
  int32_t Append(std::u16string_view key);

  std::unique_ptr<THashInteger> key_index_;
  std::vector<TXLSKeyEntry> items_;  // size() == count_
  int32_t count_ = 0;
  std::u16string default_key_;
  uint16_t base_index_ = 1;
  int32_t fixed_count_ = 0;
  // The counted indexes: counted_base_ .. counted_base_ + counted_span_ - 1,
  // whose entries start at counted_items_.
  int64_t counted_base_ = 1;
  uint64_t counted_span_ = 0;
  TXLSKeyEntry* counted_items_ = nullptr;
  bool zero_counted_ = false;  // index 0 is counted
  std::vector<TXLSKeyEntry> used_items_;
  int32_t used_count_ = 0;
  uint64_t generation_ = 0;
};

// TakeUse calls gathered and taken at once (TakeAll), for a reader making
// cell after cell: the use counts and the used count come out as though
// each use had been taken in turn, as they depend on how many uses each
// entry took and not on their order, nor on that of other moves of uses in
// between. Nothing may read the list's counts while uses are pending.
class TXLSPendingUses {
 public:
  // count (at least 1) uses of index.
  void Take(uint16_t index, int32_t count = 1) {
    if (index >= counts_.size()) [[unlikely]]
      Cover(index);
    int32_t& pending = counts_[index];
    if (pending == 0) listed_[listed_count_++] = index;
    pending += count;
  }
  // Takes the pending uses of every index in list, none left pending.
  void TakeAll(TXLSKeyList& list) {
    for (uint32_t i = 0; i < listed_count_; ++i) {
      int32_t& pending = counts_[listed_[i]];
      list.TakeUses(listed_[i], pending);
      pending = 0;
    }
    listed_count_ = 0;
  }

 private:
  // Grows the tables to cover index: they cover only the indexes taken so
  // far, as a workbook uses a few hundred XFs at most, and a reader is made
  // for every read.
  void Cover(uint16_t index) {
    const size_t size = std::max<size_t>(size_t{index} + 1, 2 * counts_.size());
    counts_.resize(size);
    listed_.resize(size);  // an index is listed once at most
  }

  std::vector<int32_t> counts_;   // pending uses by index
  std::vector<uint16_t> listed_;  // the indexes with uses pending
  uint32_t listed_count_ = 0;
};

}  // namespace tarnwick
