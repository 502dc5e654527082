// Measures the heap a piece of work holds at its peak: operator new and
// delete are replaced in the hostile-input test binary to count the bytes
// live on the heap, so a test can state a memory bound without timing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick::test {

// Bytes allocated through operator new and not yet freed.
std::size_t LiveHeapBytes();
// The most LiveHeapBytes has been since the last ResetPeakHeap.
std::size_t PeakHeapBytes();
void ResetPeakHeap();

// The bound every read keeps: about 64 MB plus 64 bytes per file byte.
inline std::size_t ReadMemoryBound(std::size_t fileBytes) {
  return (std::size_t{64} << 20) + 64 * fileBytes;
}

}  // namespace tarnwick::test
