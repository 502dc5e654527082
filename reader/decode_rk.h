// The RK number form of BIFF cell records: a 30-bit signed integer or the
// high 30 bits of a double, either one optionally divided by 100.
#pragma once

#include <bit>
#include <cstdint>

namespace tarnwick {

// Bit 1 set: bits 2..31 as a signed integer; clear: the value with bits 0
// and 1 cleared is the high half of a double whose low half is zero. Bit 0
// set divides the result by 100. Inline: every cell of an RK or MULRK
// record goes through it.
inline double DecodeRK(uint32_t value) {
  const double result = (value & 2) ? static_cast<double>(std::bit_cast<int32_t>(value) >> 2)
                                    : std::bit_cast<double>(uint64_t{value & 0xFFFFFFFCu} << 32);
  return (value & 1) ? result / 100 : result;
}

}  // namespace tarnwick
