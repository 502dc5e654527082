// Counts the heap allocations made through operator new while a scope is
// open, so tests can show that an operation allocates nothing.
#pragma once

#include <cstddef>

namespace tarnwick::test {

// The number of operator new calls made on this thread so far.
std::size_t AllocationCount();

}  // namespace tarnwick::test
