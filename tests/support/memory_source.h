// A record stream's source over bytes held in memory: the record loop reads
// it as it reads a compound document's stream. Given run lengths, it also
// lends its bytes, one run after another in turn (the last run reaching no
// further than the bytes), the way a compound stream lends the sectors that
// follow each other in its file; a run shorter than the reader's least is
// refused, so that the reader reads those bytes instead.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/byte_source.h"

namespace tarnwick {

class TMemorySource : public TByteSource {
 public:
  explicit TMemorySource(std::vector<uint8_t> bytes, std::vector<uint32_t> runs = {})
      : bytes_(std::move(bytes)), runs_(std::move(runs)) {}
  uint32_t Read(void* buffer, uint32_t count) override {
    const auto n = static_cast<uint32_t>(std::min<size_t>(count, bytes_.size() - position_));
    if (n) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
  }
  const uint8_t* Lend(uint32_t least, uint32_t count, uint32_t& lent) override {
    lent = 0;
    const size_t left = bytes_.size() - position_;
    if (runs_.empty() || left == 0) return nullptr;
    const size_t run = std::min<size_t>({runs_[next_run_++ % runs_.size()], count, left});
    if (run < std::min<size_t>(least, left)) return nullptr;
    const uint8_t* bytes = bytes_.data() + position_;
    lent = static_cast<uint32_t>(run);
    position_ += run;
    ++lent_runs_;
    return bytes;
  }
  // How many runs were lent.
  int LentRuns() const { return lent_runs_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
  std::vector<uint32_t> runs_;
  size_t next_run_ = 0;
  int lent_runs_ = 0;
};

}  // namespace tarnwick
