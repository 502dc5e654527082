// Decoding of the shared-string table (the SST record and its CONTINUE
// records) into the reader's shared strings: the k-th string of the table
// (k from 0) lands at position k + 1, where LABELSST cells look it up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnwick {

class TXLSBlobArray;

// The decoded strings end to end in one buffer, positions 1..Count(): a
// string costs its characters and one offset, and strings read one after
// the other lie side by side.
class TXLSSharedStrings {
 public:
  uint32_t Count() const { return static_cast<uint32_t>(ends_.size() - 1); }
  // The text at position, empty outside 1..Count(). The view stays valid
  // until the strings are added to.
  std::u16string_view Item(uint32_t position) const {
    if (position == 0 || position > Count()) return {};
    const size_t start = ends_[position - 1];
    return {text_.get() + start, ends_[position] - start};
  }

  // Makes position, Count() or Count() + 1 (a new empty string), the one
  // that Extend lengthens.
  void Open(uint32_t position) {
    if (position > Count()) ends_.push_back(size_);
  }
  // Makes room for count more characters than there are, so that Extend
  // calls for that many move nothing.
  void Reserve(size_t count) {
    if (count > capacity_ - size_) Grow(count);
  }
  // Room for count more characters at the end of the last string, which
  // the caller fills: the room is not cleared first.
  char16_t* Extend(uint32_t count) {
    if (count > capacity_ - size_) Grow(count);
    const size_t at = size_;
    size_ += count;
    ends_.back() = size_;
    return text_.get() + at;
  }

 private:
  // Makes room for count more characters, at least doubling the buffer.
  void Grow(size_t count);

  std::unique_ptr<char16_t[]> text_;  // size_ characters in use of capacity_
  size_t size_ = 0;
  size_t capacity_ = 0;
  std::vector<size_t> ends_{0};  // string k ends at ends_[k], starts at ends_[k - 1]
};

// Decodes the SST record group: `announced` becomes the unique-string count
// of the first body, and strings are appended from position completed + 1
// on, `completed` counting each string finished. A string cut off by the
// end of the group stays partial at its position, not counted (strings
// holds what earlier calls left: a partial string there goes on with the
// first string of this group). Decoding
// stops at the end of the group, and also at a string header that does not
// fit in the rest of its body (a damaged table); what was decoded before
// stands. Work and memory stay proportional to the bytes present, whatever
// count is announced. Always returns 1.
int ReadSST(const TXLSBlobArray& group, TXLSSharedStrings& strings, uint32_t& completed,
            uint32_t& announced);

}  // namespace tarnwick
