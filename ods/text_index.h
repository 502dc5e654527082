// The cell texts a read of content.xml has met, by their bytes as the
// document holds them, each with the string hint of its last store (see
// TXLSCellSink::Text): a text met again costs a hash of its bytes and one
// compare, and is converted to the model's UTF-16 and looked up in the
// string table only when the hint does not hold.
//
// The index is bounded: Trim() forgets every entry once the texts held
// pass kMaxBytes or kMaxEntries, so a document of texts that never repeat
// costs at most that much beside the string table.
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
  struct TEntry {
    uint32_t Offset;  // into bytes_
    uint32_t Length;
    uint32_t Hash;
    TOdsTextForm Form;
    TXLSStringHint Hint;
  };

  void Grow();

  std::string bytes_;  // the entries' bytes side by side
  std::vector<TEntry> entries_;
  std::vector<uint32_t> slots_;  // entry + 1 by hash, open addressing; 0 empty
  std::u16string text_;
};

// The text of bytes in form, into out.
void DecodeOdsText(TOdsTextForm form, std::string_view bytes, std::u16string& out);

}  // namespace tarnwick
