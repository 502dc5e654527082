// The cell texts a read of content.xml has met, by their bytes as the
// document holds them, each with the string hint of its last store (see
// TXLSCellSink::Text): a text met again costs a hash of its bytes and one
// compare, and is converted to the model's UTF-16 and looked up in the
// string table only when the hint does not hold.
//
// The index is bounded: Trim() forgets every entry once the longer texts
// held pass kMaxBytes or the entries (64 bytes each) kMaxEntries, so a
// document of texts that never repeat costs at most that much beside the
// string table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/string_table.h"

namespace tarnwick {

// The longest text a cell takes, in UTF-16 units (what .xls cells hold).
inline constexpr size_t kMaxOdsCellText = 32767;

// How an entry's bytes give its text.
enum class TOdsTextForm : uint8_t {
  Utf8,     // UTF-8, converted whole
  Utf8Cut,  // UTF-8, converted and cut to kMaxOdsCellText units
  Wide,     // the UTF-16 units themselves
};

class TOdsTextIndex {
 public:
  static constexpr size_t kMaxBytes = size_t{4} << 20;
  static constexpr size_t kMaxEntries = size_t{1} << 16;

  // The entry of the text (form and bytes, fewer than 2^32 of them), added
  // when new with a hint never taken. Entries stay valid until Trim().
  uint32_t Find(TOdsTextForm form, std::string_view bytes);
  TXLSStringHint& Hint(uint32_t entry) { return entries_[entry].Hint; }
  // The entry's text; valid until the next call.
  std::u16string_view Text(uint32_t entry);
  // Forgets every entry when the bounds are passed.
  void Trim();

 private:
  // One entry, on a cache line of its own: a text of up to kInline bytes
  // lies in it, a longer one in bytes_.
  struct alignas(64) TEntry {
    static constexpr size_t kInline = 47;
    TXLSStringHint Hint;
    uint32_t Length = 0;
    uint32_t Offset = 0;  // into bytes_, for a longer text
    TOdsTextForm Form = TOdsTextForm::Utf8;
    char Inline[kInline];
  };
  static_assert(sizeof(TEntry) == 64);

  std::string_view BytesOf(const TEntry& entry) const {
    return {entry.Length <= TEntry::kInline ? entry.Inline : bytes_.data() + entry.Offset,
            entry.Length};
  }
  void Grow();

  std::string bytes_;  // the longer texts side by side
  std::vector<TEntry> entries_;
  // By hash, open addressing: the hash in the high half, entry + 1 in the
  // low half; 0 when empty.
  std::vector<uint64_t> slots_;
  std::u16string text_;
};

// The text of bytes in form, into out.
void DecodeOdsText(TOdsTextForm form, std::string_view bytes, std::u16string& out);

}  // namespace tarnwick
