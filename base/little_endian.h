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

inline uint64_t LoadQuad(const uint8_t* p) {
  return LoadLong(p) | uint64_t{LoadLong(p + 4)} << 32;
}

inline double LoadDouble(const uint8_t* p) {
  return std::bit_cast<double>(LoadQuad(p));
}

}  // namespace tarnwick
