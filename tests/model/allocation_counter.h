// Counts the heap allocations made through operator new and the blocks
// given back through operator delete, so tests can show that an operation
// allocates nothing, or that two ways of doing it free the same.
#pragma once

#include <cstddef>

namespace tarnwick::test {

// The number of operator new calls made on this thread so far.
std::size_t AllocationCount();
// The number of operator delete calls on this thread so far (null ones
// included).
std::size_t FreeCount();

}  // namespace tarnwick::test
