// A record stream's source over bytes held in memory: the record loop reads
// it as it reads a compound document's stream.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "reader/byte_source.h"

namespace tarnwick {

class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint32_t Read(void* buffer, uint32_t count) override {
    const auto n = static_cast<uint32_t>(std::min<size_t>(count, bytes_.size() - position_));
    if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace tarnwick
