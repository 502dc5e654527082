// The RK number form of BIFF cell records: a 30-bit signed integer or the
// high 30 bits of a double, either one optionally divided by 100.
#pragma once

#include <cstdint>

namespace tarnwick {

// Bit 1 set: bits 2..31 as a signed integer; clear: the value with bits 0
// and 1 cleared is the high half of a double whose low half is zero. Bit 0
// set divides the result by 100.
double DecodeRK(uint32_t value);

}  // namespace tarnwick
