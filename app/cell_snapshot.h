// The snapshot table: the 32 short values the board shows, kept between
// cycles. Entry i (1..16) stands for worksheet column i; its first slot
// comes from row 2, its second from row 3. The poll writes the slots, the
// transmission reads them; nothing ever clears the table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tarnwick {

// One slot: an 8-bit string of 0 to 3 characters with room for exactly 3,
// empty at creation. Characters are kept as they are, control bytes too.
class TSnapshotSlot {
 public:
  static constexpr int kCapacity = 3;

  std::string_view Text() const { return {chars_.data(), length_}; }
  // Keeps the first min(3, n) characters of text.
  void Assign(std::string_view text);

 private:
  uint8_t length_ = 0;
  std::array<char, kCapacity> chars_{};
};

struct TSnapshotEntry {
  TSnapshotSlot first;   // row 2, message group "01"
  TSnapshotSlot second;  // row 3, message group "02"
};

class TCellSnapshot {
 public:
  static constexpr int kEntries = 16;

  // Entry i, 1-based; std::out_of_range outside 1..16.
  TSnapshotEntry& Entry(int i) { return entries_.at(static_cast<size_t>(i - 1)); }
  const TSnapshotEntry& Entry(int i) const { return entries_.at(static_cast<size_t>(i - 1)); }

 private:
  std::array<TSnapshotEntry, kEntries> entries_{};
};

}  // namespace tarnwick
