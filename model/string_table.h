// The workbook's pooled table of unique texts. Every string cell holds a
// 1-based index into it; an entry lives as long as at least one reference to
// it does. Entries sit on pages of 128 so the table grows without moving
// them, released indexes below the highest are reused first, and a text
// index (its own chained hash table) makes AddString a lookup rather than a
// scan.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnwick {

// One entry of the table: its text, held in the entry itself when it is
// short (as nearly every cell text is), so that reading a cell's text
// touches one cache line; a longer text has a block of its own, whose
// address the entry holds in place of the units. The entry also notes,
// once when the text is stored, whether the text holds no surrogate, so
// that a reader counting characters need not look at the units.
class alignas(64) TXLSStringEntry {
 public:
  TXLSStringEntry() = default;
  TXLSStringEntry(const TXLSStringEntry&) = delete;
  TXLSStringEntry& operator=(const TXLSStringEntry&) = delete;
  ~TXLSStringEntry() { Clear(); }

  std::u16string_view Text() const {
    const uint32_t length = length_;
    return {length <= kInline ? units_ : Block(), length};
  }
  // Whether every unit of the text is a character of its own: none lies in
  // D800..DFFF (the empty text included).
  bool InBMP() const { return in_bmp_; }
  void Assign(std::u16string_view text);
  // The empty text, with the block of a long one freed.
  void Clear();

 private:
  static constexpr uint32_t kInline = 30;
  char16_t* Block() const {
    char16_t* block;
    std::memcpy(&block, units_, sizeof block);
    return block;
  }

  uint32_t length_ : 31 = 0;
  uint32_t in_bmp_ : 1 = 1;
  char16_t units_[kInline];
};
static_assert(sizeof(TXLSStringEntry) == 64);

// One page of the table: entry e lives on page e / 128 at slot e % 128, a
// power of two so that finding an entry is a shift and a mask.
struct TXLSIncrementArray {
  static constexpr int32_t kSize = 128;
  std::array<TXLSStringEntry, kSize> Entries;
};

// Where a caller's last store of one text went in one table: its index
// (0 when unknown) and the table's generation at that time, of which 32
// bits are kept (0 when unknown; see AddStringAt).
struct TXLSStringHint {
  int32_t Index = 0;
  uint32_t Generation = 0;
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
    if (hint >= 1 && hint <= highest_ && counts_[hint] > 0 && SameText(At(hint).Text(), text)) {
      ++totalRefs_;
      ++counts_[hint];
      return hint;
    }
    return AddString(text);
  }
  // AddStringAt for a hint of this table that this call brings up to date;
  // textOf() gives the text. While no entry has been freed since the hint
  // was taken, its entry is live, still holds the text and stays where it
  // was: it takes the reference without a lookup or a compare, and without
  // asking for the text. A hint never taken has generation 0, which the
  // table never has, so the one compare also tells it apart. (Once 2^32 - 1
  // entries have been freed, no hint holds any more: each is renewed
  // through its text.)
  template <class TextOf>
  int32_t AddStringAt(TXLSStringHint& hint, TextOf&& textOf) {
    return Holds(hint) ? AddHeld(hint) : Rehint(hint, textOf());
  }
  // The steps of AddStringAt for a caller that tests the hint first: whether
  // it holds, and then the reference it takes.
  bool Holds(const TXLSStringHint& hint) const { return hint.Generation == generation_; }
  int32_t AddHeld(const TXLSStringHint& hint) {
    ++totalRefs_;
    ++counts_[hint.Index];
    return hint.Index;
  }
  // Makes room for count more live entries than there are, so that adding
  // them grows neither the text index, nor its items, nor the counts beside
  // the entries: for a caller that knows how many texts are coming.
  void Reserve(uint32_t count);
  // Removes one reference; the entry is freed with its last one. Ignored for
  // an index outside 1..HighestIndex() or an entry already free.
  void ReleaseString(int32_t index);
  // Moves one reference from oldIndex (when above 0) to newIndex (when it
  // names a live entry; otherwise no reference is added).
  void ReplaceString(int32_t oldIndex, int32_t newIndex);

  // The entry's text; empty for an index outside 1..HighestIndex() or a
  // free entry. The text stays valid until the entry is changed.
  std::u16string_view GetString(int32_t index) const { return EntryOf(index).Text(); }
  // The entry GetString reads (an empty one outside 1..HighestIndex()).
  const TXLSStringEntry& EntryOf(int32_t index) const {
    // One unsigned compare covers both ends (highest_ is never negative).
    return static_cast<uint32_t>(index) - 1 < static_cast<uint32_t>(highest_) ? At(index)
                                                                              : kEmptyEntry;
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
  static bool SameText(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           (b.empty() || std::memcmp(a.data(), b.data(), b.size() * sizeof(char16_t)) == 0);
  }

  // index in 1..HighestIndex().
  TXLSStringEntry& At(int32_t index) {
    const auto slot = static_cast<uint32_t>(index);
    return pages_[slot / kPageSize]->Entries[slot % kPageSize];
  }
  const TXLSStringEntry& At(int32_t index) const {
    const auto slot = static_cast<uint32_t>(index);
    return pages_[slot / kPageSize]->Entries[slot % kPageSize];
  }

  // AddStringAt for a hint that does not hold, which it renews.
  int32_t Rehint(TXLSStringHint& hint, std::u16string_view text);

  static constexpr uint32_t kPageSize = TXLSIncrementArray::kSize;
  static_assert(std::has_single_bit(kPageSize));
  static const TXLSStringEntry kEmptyEntry;
  int32_t NewIndex();
  void FreeIndex(int32_t index);
  // The counts and save indexes cover the allocated slots.
  void FitSlots();

  // The text index.
  int32_t Lookup(std::u16string_view text, uint32_t hash) const;
  void Insert(uint32_t hash, int32_t index);
  void Remove(uint32_t hash, int32_t index);
  void DoubleBuckets();
  // Spreads the items over count buckets, a power of two.
  void Rebucket(uint32_t count);

  // Pages by page slot; the vector's size is the page table's length.
  std::vector<std::unique_ptr<TXLSIncrementArray>> pages_;
  int32_t allocatedSlots_ = 0;  // table slots covered by allocated pages
  int32_t highest_ = 0;
  // By index, beside the entries: the references held by cells (what a
  // store touches), and the place in the saved SST set by Renumber.
  std::vector<int32_t> counts_;
  std::vector<int32_t> saveIndexes_;

  // Free-index stack; its size is the stack's capacity.
  std::vector<int32_t> freeStack_;
  int32_t freeTop_ = 0;

  // Advances whenever an entry is freed: while it stays the same, every
  // entry live before is live still, holds the same text and has not moved.
  // It starts at 1, above the generation of a hint never taken.
  uint64_t generation_ = 1;
  uint32_t totalRefs_ = 0;
  uint32_t unique_ = 0;

  std::vector<int32_t> buckets_;     // chain heads, -1 when empty
  std::vector<TSTHashEntry> items_;  // item storage; free slots chained through Next
  int32_t freeItem_ = -1;
  uint32_t mask_ = 7;  // bucket count - 1
  uint32_t itemCount_ = 0;
};

}  // namespace tarnwick
