// Record body buffer and its bounded little-endian reads.
#include "base/blob.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "base/host_conversions.h"

namespace tarnwick {

// Holds a record body whose bytes_ points either at the blob's own data_ or at bytes a Borrow
// lent, and reads text from it. Renew and Own bring the pointer back to data_. The text readers
// cut each request at length_, which stays within capacity_.
TXLSBlob::TXLSBlob(uint32_t capacity) {
  if (capacity == 0) return;
  data_.reset(new (std::nothrow) uint8_t[capacity]());
  bytes_ = data_.get();
  if (data_) allocated_ = capacity_ = capacity;
}

void TXLSBlob::Renew(uint32_t capacity) {
  length_ = 0;
  stream_offset_ = 0;
  // The test is against allocated_ because capacity_ may be smaller than the buffer: after
  // Renew(100) and Renew(10), Renew(50) still fits.
  if (capacity > allocated_) {
    data_.reset(new (std::nothrow) uint8_t[capacity]);
    allocated_ = data_ ? capacity : 0;
  }
  bytes_ = data_.get();
  capacity_ = data_ ? capacity : 0;
}

bool TXLSBlob::Own() {
  if (bytes_ == data_.get()) return true;
  // Renew resets the pointer, length and offset, so they are saved first; it does not free the
  // lent bytes, which can still be copied afterwards.
  const uint8_t* lent = bytes_;
  const uint32_t length = length_;
  const uint64_t offset = stream_offset_;
  Renew(length);
  if (capacity_ < length) return false;
  if (length > 0) std::memcpy(bytes_, lent, length);
  length_ = length;
  stream_offset_ = offset;
  return true;
}

void TXLSBlob::SetDataLength(uint32_t length) {
  length_ = std::min(length, capacity_);
}

std::u16string TXLSBlob::ReadAnsiText(uint32_t offset, uint32_t byteCount) const {
  if (offset >= length_) return {};
  const uint32_t present = std::min(byteCount, length_ - offset);
  return AnsiToWide(std::string_view(reinterpret_cast<const char*>(bytes_ + offset), present));
}

std::u16string TXLSBlob::ReadWideText(uint32_t offset, uint32_t byteCount) const {
  if (offset >= length_) return {};
  const uint32_t units = std::min(byteCount, length_ - offset) / 2;
  std::u16string text(units, u'\0');
  const uint8_t* p = bytes_ + offset;
  for (uint32_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(LoadWord(p + 2 * i));
  return text;
}

std::u16string TXLSBlob::ReadString(uint32_t& position, bool shortLength, bool hasOptions) const {
  auto advance = [&position](uint64_t by) {
    position = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{position} + by, UINT32_MAX));
  };
  uint32_t count = 0;
  if (shortLength) {
    count = ReadByte(position);
    advance(1);
  } else {
    count = ReadWord(position);
    advance(2);
  }
  uint8_t options = 0;
  if (hasOptions) {
    options = ReadByte(position);
    advance(1);
  }
  const uint32_t bytes = (options & 1) ? count * 2 : count;
  std::u16string text =
      (options & 1) ? ReadWideText(position, bytes) : ReadAnsiText(position, bytes);
  // Moves by the declared size, not by what was present: a count of 10 with 4 bytes left reads 4
  // but still advances 10.
  advance(bytes);
  return text;
}

}  // namespace tarnwick
