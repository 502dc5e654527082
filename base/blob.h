// One record body (or one copied stream) with the little-endian reads every
// record handler uses: integers, doubles, 8-bit and UTF-16 text and the
// length-prefixed BIFF strings.
//
// Reads never leave the valid bytes: a number that does not lie wholly
// inside DataLength reads as 0, a text yields only the characters whose
// bytes are present. Handlers that must tell a short body from a zero field
// check Has() first.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>

#include "base/little_endian.h"

namespace tarnwick {

// The bytes of a body as fields, for a decoder that tests Size() once
// against the fields it reads and then reads each without a test of its
// own: reads must stay inside Size(). A copy of the body's extent, so that
// stores elsewhere never make it be read again; valid as long as the
// body's bytes.
class TXLSFields {
 public:
  uint32_t Size() const { return size_; }
  uint8_t Byte(uint32_t offset) const {
    assert(offset < size_);
    return bytes_[offset];
  }
  uint16_t Word(uint32_t offset) const {
    assert(uint64_t{offset} + 2 <= size_);
    return LoadWord(bytes_ + offset);
  }
  uint32_t Long(uint32_t offset) const {
    assert(uint64_t{offset} + 4 <= size_);
    return LoadLong(bytes_ + offset);
  }
  double Double(uint32_t offset) const {
    assert(uint64_t{offset} + 8 <= size_);
    return LoadDouble(bytes_ + offset);
  }

 private:
  friend class TXLSBlob;
  TXLSFields(const uint8_t* bytes, uint32_t size) : bytes_(bytes), size_(size) {}

  const uint8_t* bytes_;
  uint32_t size_;
};

class TXLSBlob {
 public:
  // A buffer of capacity bytes, DataLength 0. Capacity 0, or an allocation
  // that fails, leaves no buffer and Capacity 0.
  explicit TXLSBlob(uint32_t capacity);

  uint32_t Capacity() const { return capacity_; }
  // Makes this blob a new body of capacity bytes (DataLength 0, stream
  // offset 0), keeping its buffer when that is large enough, so that a
  // reader can take body after body without going to the heap. The bytes
  // of a kept buffer are not cleared: the caller fills them. A buffer that
  // cannot be grown leaves no buffer and Capacity 0.
  void Renew(uint32_t capacity);
  // Makes this blob a body of the length bytes at bytes, read from stream
  // offset offset, without copying them: they stay the caller's, who keeps
  // them unchanged for as long as the blob is read. Capacity and DataLength
  // become length; a later Renew gives the blob a buffer of its own again.
  void Borrow(uint8_t* bytes, uint32_t length, uint64_t offset) {
    bytes_ = bytes;
    capacity_ = length_ = length;
    stream_offset_ = offset;
  }
  // Copies the bytes a Borrow lent into a buffer of the blob's own, so that
  // their owner may reuse them; nothing to do for a blob that holds its own.
  // False when that buffer cannot be allocated: the blob then holds no
  // bytes (Capacity 0).
  bool Own();
  uint32_t DataLength() const { return length_; }
  // Stores the smaller of length and Capacity.
  void SetDataLength(uint32_t length);

  // Where the body starts in the workbook stream (0 for a blob not read
  // from one): what decrypting record bodies by stream position needs.
  uint64_t StreamOffset() const { return stream_offset_; }
  void SetStreamOffset(uint64_t offset) { stream_offset_ = offset; }

  // The buffer (Capacity bytes), nullptr when there is none.
  uint8_t* Data() { return bytes_; }
  const uint8_t* Data() const { return bytes_; }

  // True when count bytes from offset lie inside DataLength.
  bool Has(uint32_t offset, uint32_t count) const { return uint64_t{offset} + count <= length_; }

  // The body's bytes as fields, for a decoder that tests Size() once
  // against the fields it reads.
  TXLSFields Fields() const { return TXLSFields(bytes_, length_); }

  uint8_t ReadByte(uint32_t offset) const { return Has(offset, 1) ? bytes_[offset] : 0; }
  uint16_t ReadWord(uint32_t offset) const {
    return Has(offset, 2) ? LoadWord(bytes_ + offset) : 0;
  }
  uint32_t ReadLong(uint32_t offset) const {
    return Has(offset, 4) ? LoadLong(bytes_ + offset) : 0;
  }
  double ReadDouble(uint32_t offset) const {
    return Has(offset, 8) ? LoadDouble(bytes_ + offset) : 0.0;
  }

  // byteCount bytes as 8-bit characters through the host code page.
  std::u16string ReadAnsiText(uint32_t offset, uint32_t byteCount) const;
  // byteCount / 2 UTF-16LE code units; an odd last byte is ignored.
  std::u16string ReadWideText(uint32_t offset, uint32_t byteCount) const;

  // A length-prefixed string at position: an 8-bit (shortLength) or 16-bit
  // character count, then an option byte when hasOptions (bit 0: UTF-16
  // characters, else 8-bit; other bits not examined), then the characters.
  // Advances position past the string as its count says, even where the
  // body ends sooner (saturating at the largest offset), so a caller can
  // compare position with DataLength.
  std::u16string ReadString(uint32_t& position, bool shortLength, bool hasOptions) const;

 private:
  std::unique_ptr<uint8_t[]> data_;
  uint8_t* bytes_ = nullptr;  // data_, or the bytes a Borrow lent
  uint32_t allocated_ = 0;    // size of data_
  uint32_t capacity_ = 0;
  uint32_t length_ = 0;
  uint64_t stream_offset_ = 0;
};

}  // namespace tarnwick
