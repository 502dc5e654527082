// A sequential source of bytes: what the record loop reads the workbook
// stream from. The compound-document stream is one; tests feed plain bytes.
#pragma once

#include <cstdint>

namespace tarnwick {

class TByteSource {
 public:
  virtual ~TByteSource() = default;

  // Copies up to count bytes into buffer and moves past them. Returns the
  // count actually copied; less than count only at the end of the source
  // (or where it is broken), and 0 from then on.
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  // Lends the next bytes instead of copying them: up to count of them that
  // lie together in memory left unchanged while the source lives, setting
  // lent to their count, and moves past them. nullptr, with nothing moved,
  // when fewer than least lie together (fewer than are left, when that is
  // less than least), at the end, or when the source has nothing to lend.
  virtual const uint8_t* Lend(uint32_t /*least*/, uint32_t /*count*/, uint32_t& lent) {
    lent = 0;
    return nullptr;
  }
};

}  // namespace tarnwick
