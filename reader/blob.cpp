// Record body buffer and its bounded little-endian reads.
#include "reader/blob.h"

#include <algorithm>
#include <bit>
#include <new>
#include <string_view>

#include "model/host_conversions.h"

namespace tarnwick {

// Holds one record body in a heap buffer and decodes little-endian numbers and text from it by
// byte offset. Reads are bounded by the data length, not the capacity, so a buffer taken with
// Renew shows its bytes only after SetDataLength. A number that does not fit whole reads as zero,
// while text is cut to what is present. A failed allocation leaves capacity zero, which clamps the
// length to zero too.
TXLSBlob::TXLSBlob(uint32_t capacity) {
  if (capacity == 0) return;
  data_.reset(new (std::nothrow) uint8_t[capacity]());
  if (data_) allocated_ = capacity_ = capacity;
}

// A larger buffer is kept: Renew(40) after Renew(100) leaves 100 bytes allocated with capacity 40.
// Old bytes stay, hidden by the zero length.
void TXLSBlob::Renew(uint32_t capacity) {
  length_ = 0;
  stream_offset_ = 0;
  if (capacity > allocated_) {
    data_.reset(new (std::nothrow) uint8_t[capacity]);
    allocated_ = data_ ? capacity : 0;
  }
  capacity_ = data_ ? capacity : 0;
}

void TXLSBlob::SetDataLength(uint32_t length) {
  length_ = std::min(length, capacity_);
}

bool TXLSBlob::Has(uint32_t offset, uint32_t count) const {
  // Summed in 64 bits, since offset 0xFFFFFFFF plus 1 would wrap to 0 and pass.
  return uint64_t{offset} + count <= length_;
}

uint8_t TXLSBlob::ReadByte(uint32_t offset) const {
  return Has(offset, 1) ? data_[offset] : 0;
}

uint16_t TXLSBlob::ReadWord(uint32_t offset) const {
  if (!Has(offset, 2)) return 0;
  return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
}

uint32_t TXLSBlob::ReadLong(uint32_t offset) const {
  if (!Has(offset, 4)) return 0;
  const uint8_t* p = data_.get() + offset;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

double TXLSBlob::ReadDouble(uint32_t offset) const {
  if (!Has(offset, 8)) return 0.0;
  const uint64_t low = ReadLong(offset);
  const uint64_t high = ReadLong(offset + 4);
  return std::bit_cast<double>(low | (high << 32));
}

std::u16string TXLSBlob::ReadAnsiText(uint32_t offset, uint32_t byteCount) const {
  if (offset >= length_) return {};
  const uint32_t present = std::min(byteCount, length_ - offset);
  return AnsiToWide(std::string_view(reinterpret_cast<const char*>(data_.get() + offset), present));
}

std::u16string TXLSBlob::ReadWideText(uint32_t offset, uint32_t byteCount) const {
  if (offset >= length_) return {};
  // Halving drops an odd last byte: 5 bytes present give 2 units.
  const uint32_t units = std::min(byteCount, length_ - offset) / 2;
  std::u16string text(units, u'\0');
  for (uint32_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(ReadWord(offset + 2 * i));
  return text;
}

// Moves position by the declared size even when the text is cut short, so it can end past the
// data.
std::u16string TXLSBlob::ReadString(uint32_t& position, bool shortLength, bool hasOptions) const {
  auto advance = [&position](uint64_t by) {
    // Saturates, as a wrapped position would reread the start.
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
  advance(bytes);
  return text;
}

}  // namespace tarnwick
