#include "base/utf16.h"

#include <cstdint>
#include <cstring>

namespace tarnwick {

// Eight units at a time (the last eight overlapping the block before them):
// the test of one unit at a time, which stops at the first surrogate, is not
// vectorised.
bool HoldsSurrogate(std::u16string_view text) {
  const char16_t* units = text.data();
  const size_t count = text.size();
  if (count < 8) {
    bool found = false;
    for (size_t i = 0; i < count; ++i) found |= (units[i] & 0xF800) == 0xD800;
    return found;
  }
  using TBlock = uint16_t __attribute__((vector_size(16)));
  using TFound = int16_t __attribute__((vector_size(16)));
  TFound found = {};
  const auto test = [&](size_t at) {
    TBlock block;
    std::memcpy(&block, units + at, sizeof block);
    found |= (block & 0xF800) == 0xD800;
  };
  for (size_t at = 0; at + 8 < count; at += 8) test(at);
  test(count - 8);
  uint64_t halves[2];
  std::memcpy(halves, &found, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

}  // namespace tarnwick
