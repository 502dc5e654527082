// Unaligned little-endian loads of the fixed-size fields of record bodies.
// The caller has checked that the bytes are there.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tarnwick {

inline uint16_t LoadWord(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
  } else {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
}

inline uint32_t LoadLong(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t value;
    std::memcpy(&value, p, sizeof value);
    return value;
  } else {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
}

inline double LoadDouble(const uint8_t* p) {
  const uint64_t low = LoadLong(p);
  const uint64_t high = LoadLong(p + 4);
  return std::bit_cast<double>(low | (high << 32));
}

}  // namespace tarnwick
