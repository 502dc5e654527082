// The libFuzzer entry of one fuzz target: the target's code path is named
// by TARNWICK_FUZZ_ENTRY at compile time (see CMakeLists.txt here).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tarnwick::fuzz::TARNWICK_FUZZ_ENTRY({data, size});
  return 0;
}
