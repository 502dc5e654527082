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
};

}  // namespace tarnwick
