// RK numbers of BIFF cell records.
#include "reader/decode_rk.h"

#include <bit>

namespace tarnwick {

double DecodeRK(uint32_t value) {
  double result;
  if (value & 2) {
    result = static_cast<double>(std::bit_cast<int32_t>(value) >> 2);
  } else {
    result = std::bit_cast<double>(uint64_t{value & 0xFFFFFFFCu} << 32);
  }
  return (value & 1) ? result / 100 : result;
}

}  // namespace tarnwick
