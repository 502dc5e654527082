// The SST record handler. Strings are BIFF8 extended strings running on
// through the CONTINUE bodies of the group: characters cut by a body's end go
// on in the next body after one option byte giving their width there, while
// formatting runs and extension blocks simply run on from the next body's
// first byte.
#include "reader/sst_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "base/blob_array.h"
#include "base/host_conversions.h"
#include "base/little_endian.h"

namespace tarnwick {

void TXLSSharedStrings::Grow(size_t count) {
  const size_t capacity = std::max(size_ + count, 2 * capacity_);
  auto text = std::make_unique_for_overwrite<char16_t[]>(capacity);
  if (size_ > 0) std::memcpy(text.get(), text_.get(), size_ * sizeof(char16_t));
  text_ = std::move(text);
  capacity_ = capacity;
}

namespace {

constexpr uint8_t kWideChars = 0x01;
constexpr uint8_t kHasExtension = 0x04;
constexpr uint8_t kHasRuns = 0x08;

// The string being decoded: its characters are decoded straight onto the
// end of the strings, however many CONTINUE pieces it is cut into.
class TStringInProgress {
 public:
  explicit TStringInProgress(TXLSSharedStrings& strings)
      : strings_(strings), code_page_(HostSettings().CodePage) {
    ascii_same_ = true;
    for (int byte = 0; byte < 0x80; ++byte) ascii_same_ &= code_page_[byte] == byte;
  }

  // Appends count characters at offset of body (UTF-16LE when wide, else
  // 8-bit through the host code page; the caller has checked that they are
  // there) to the text at position, the last string or a new one after it;
  // Store ends the string.
  void Append(uint32_t position, const TXLSBlob& body, uint32_t offset, uint32_t count, bool wide) {
    if (!open_) {
      strings_.Open(position);
      open_ = true;
    }
    if (count == 0) return;
    char16_t* out = strings_.Extend(count);
    const uint8_t* in = body.Data() + offset;
    if (wide) {
      for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<char16_t>(LoadWord(in + 2 * i));
      return;
    }
    uint32_t i = 0;
    // Where the code page keeps ASCII as it is, eight ASCII bytes at a time
    // are widened as they are, without the table.
    if (ascii_same_) {
      using TBytes = uint8_t __attribute__((vector_size(8)));
      using TUnits = uint16_t __attribute__((vector_size(16)));
      // The eight bytes from at, when all are ASCII, are widened into place.
      const auto widen = [in, out](uint32_t at) {
        uint64_t word;
        std::memcpy(&word, in + at, sizeof word);
        if (word & 0x8080808080808080u) return false;
        const TUnits units = __builtin_convertvector(std::bit_cast<TBytes>(word), TUnits);
        std::memcpy(out + at, &units, sizeof units);
        return true;
      };
      while (i + 8 <= count && widen(i)) i += 8;
      // The last few bytes after whole blocks: the eight ending the text,
      // overlapping the last block.
      if (i < count && count >= 8 && i + 8 > count && widen(count - 8)) i = count;
    }
    for (; i < count; ++i) out[i] = code_page_[in[i]];
  }
  void Store() { open_ = false; }

 private:
  TXLSSharedStrings& strings_;
  const std::array<char16_t, 256>& code_page_;
  bool ascii_same_;  // the code page gives every byte below 0x80 as it is
  bool open_ = false;
};

// Moves on through the group while offset a lies at or beyond the end of
// the current body; body becomes nullptr when the group ends first.
void SkipToBody(const TXLSBlobArray& group, uint32_t& n, const TXLSBlob*& body, uint64_t& a) {
  while (body && a >= body->DataLength()) {
    a -= body->DataLength();
    body = group.Blob(++n);
  }
}

}  // namespace

int ReadSST(const TXLSBlobArray& group, TXLSSharedStrings& strings, uint32_t& completed,
            uint32_t& announced) {
  uint32_t n = 0;
  const TXLSBlob* body = group.Blob(n);
  if (!body) return 1;
  announced = body->ReadLong(4);

  // Offsets are kept wide: a run count and an extension size read from a
  // damaged table may point far beyond any body.
  uint64_t a = 8;
  uint32_t pending = 0;  // characters still to come of the string in progress
  uint32_t runs = 0;
  uint32_t extension = 0;
  // Every character takes at least a byte of the group: room for that many
  // is made at once, not by doubling the buffer as the strings come.
  uint64_t bytes = 0;
  for (uint32_t i = 0; i < group.Count(); ++i)
    if (const TXLSBlob* piece = group.Blob(i)) bytes += piece->DataLength();
  strings.Reserve(static_cast<size_t>(bytes));
  // A body that ends right after the counts leaves the strings to the next.
  SkipToBody(group, n, body, a);
  TStringInProgress text(strings);
  while (body && (completed < announced || pending > 0)) {
    const uint64_t length = body->DataLength();
    uint32_t count;
    uint8_t options;
    uint64_t header;
    if (pending > 0) {
      if (a + 1 > length) break;
      options = body->ReadByte(static_cast<uint32_t>(a));
      header = 1;
      count = pending;
    } else {
      if (a + 3 > length) break;  // a header cut by the end of the body
      count = body->ReadWord(static_cast<uint32_t>(a));
      options = body->ReadByte(static_cast<uint32_t>(a + 2));
      header = 3;
      runs = 0;
      extension = 0;
      if (count > 0) {
        if (options & kHasRuns) {
          if (a + header + 2 > length) break;
          runs = body->ReadWord(static_cast<uint32_t>(a + header));
          header += 2;
        }
        if (options & kHasExtension) {
          if (a + header + 4 > length) break;
          extension = body->ReadLong(static_cast<uint32_t>(a + header));
          header += 4;
        }
      }
    }

    const uint32_t position = completed + 1;
    if (count > 0) {
      const bool wide = options & kWideChars;
      const uint64_t charBytes = wide ? uint64_t{count} * 2 : count;
      const uint64_t start = a + header;
      const bool fits = start + charBytes <= length;
      const auto taken = static_cast<uint32_t>(fits ? charBytes : length - start);
      text.Append(position, *body, static_cast<uint32_t>(start), wide ? taken / 2 : taken, wide);
      if (!fits) {
        pending = count - (wide ? taken / 2 : taken);
        body = group.Blob(++n);
        a = 0;
        continue;
      }
      a = start + charBytes + uint64_t{runs} * 4 + extension;
    } else {
      text.Append(position, *body, 0, 0, false);
      a += header;
    }

    text.Store();
    ++completed;
    pending = 0;
    SkipToBody(group, n, body, a);
  }
  text.Store();  // a string the table ends inside stands as far as it came
  return 1;
}

}  // namespace tarnwick
