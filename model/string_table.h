// The workbook's pooled table of unique texts. Every string cell holds a
// 1-based index into it; an entry lives as long as at least one reference to
// it does. Entries sit on pages of 100 so the table grows without moving
// them, released indexes below the highest are reused first, and a text
// index (its own chained hash table) makes AddString a lookup rather than a
// scan.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// One page of the table: entry e lives on page e / 100 at slot e % 100.
struct TXLSIncrementArray {
  static constexpr int32_t kSize = 100;
  struct Entry {
    std::u16string Text;
    int32_t SaveIndex = -1;  // place in the saved SST, set by Renumber
    int32_t Count = 0;       // references held by cells
  };
  std::array<Entry, kSize> Entries;
};

// An item of the text index: the text itself is reached through Index.
struct TSTHashEntry {
  int32_t Next;   // next item of the bucket chain, -1 at its end
  uint32_t Hash;  // hash of the entry's text
  int32_t Index;  // the table entry holding the text
};

class TXLSStringTable {
 public:
  TXLSStringTable();
  TXLSStringTable(const TXLSStringTable&) = delete;
  TXLSStringTable& operator=(const TXLSStringTable&) = delete;
  ~TXLSStringTable();

  // Adds one reference to text, creating its entry when the text is new.
  // Returns the entry's index, at least 1.
  int32_t AddString(std::u16string_view text);
  // AddString for a caller that remembers where the same text went before:
  // when the entry at hint is live and holds exactly the text, it takes the
  // reference without a lookup; otherwise this is AddString. Either way the
  // result is AddString's, since no two live entries hold the same text.
  // Inline: a reader stores text cell after text cell this way.
  int32_t AddStringAt(int32_t hint, std::u16string_view text) {
    if (hint >= 1 && hint <= highest_) {
      TXLSIncrementArray::Entry& entry = At(hint);
      if (entry.Count > 0 && SameText(entry.Text, text)) {
        ++totalRefs_;
        ++entry.Count;
        return hint;
      }
    }
    return AddString(text);
  }
  // Removes one reference; the entry is freed with its last one. Ignored for
  // an index outside 1..HighestIndex() or an entry already free.
  void ReleaseString(int32_t index);
  // Moves one reference from oldIndex (when above 0) to newIndex (when it
  // names a live entry; otherwise no reference is added).
  void ReplaceString(int32_t oldIndex, int32_t newIndex);

  // The entry's text; empty for an index outside 1..HighestIndex() or a
  // free entry. The reference stays valid until the entry is changed.
  const std::u16string& GetString(int32_t index) const {
    if (index < 1 || index > highest_) return Empty();
    return At(index).Text;
  }
  // The entry's reference count; 0 outside 1..HighestIndex().
  int32_t RefCount(int32_t index) const;
  // The save index given by Renumber; -1 outside 1..HighestIndex().
  int32_t GetSaveIndex(int32_t index) const;
  // Numbers the live entries 0, 1, 2, ... in index order and gives every
  // other entry -1.
  void Renumber();

  int32_t HighestIndex() const { return highest_; }
  // The sum of all reference counts, and the number of live entries: the
  // two counts a saved SST starts with.
  uint32_t TotalReferences() const { return totalRefs_; }
  uint32_t UniqueStrings() const { return unique_; }

 private:
  // Equality of two texts as one block compare (the compare of char16_t
  // strings goes character by character).
  static bool SameText(const std::u16string& a, std::u16string_view b) {
    return a.size() == b.size() &&
           (b.empty() || std::memcmp(a.data(), b.data(), b.size() * sizeof(char16_t)) == 0);
  }

  // index in 1..HighestIndex().
  TXLSIncrementArray::Entry& At(int32_t index) {
    const auto slot = static_cast<uint32_t>(index);
    return pages_[slot / kPageSize]->Entries[slot % kPageSize];
  }
  const TXLSIncrementArray::Entry& At(int32_t index) const {
    const auto slot = static_cast<uint32_t>(index);
    return pages_[slot / kPageSize]->Entries[slot % kPageSize];
  }

  static constexpr uint32_t kPageSize = TXLSIncrementArray::kSize;
  static const std::u16string& Empty();
  int32_t NewIndex();
  void FreeIndex(int32_t index);

  // The text index.
  int32_t Lookup(std::u16string_view text, uint32_t hash) const;
  void Insert(uint32_t hash, int32_t index);
  void Remove(uint32_t hash, int32_t index);
  void DoubleBuckets();

  // Pages by page slot; the vector's size is the page table's length.
  std::vector<std::unique_ptr<TXLSIncrementArray>> pages_;
  int32_t allocatedSlots_ = 0;  // table slots covered by allocated pages
  int32_t highest_ = 0;

  // Free-index stack; its size is the stack's capacity.
  std::vector<int32_t> freeStack_;
  int32_t freeTop_ = 0;

  uint32_t totalRefs_ = 0;
  uint32_t unique_ = 0;

  std::vector<int32_t> buckets_;     // chain heads, -1 when empty
  std::vector<TSTHashEntry> items_;  // item storage; free slots chained through Next
  int32_t freeItem_ = -1;
  uint32_t mask_ = 7;  // bucket count - 1
  uint32_t itemCount_ = 0;
};

}  // namespace tarnwick
