/*
 * Replaces the program's global operator new and delete, counting calls per thread before passing
 * them to malloc and free.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::size_t allocations = 0;
thread_local std::size_t frees = 0;
}  // namespace

namespace tarnwick::test {
std::size_t AllocationCount() {
  return allocations;
}
std::size_t FreeCount() {
  return frees;
}
}  // namespace tarnwick::test

void* operator new(std::size_t size) {
  ++allocations;
  // malloc(0) may return null, which would look like exhausted memory here.
  if (void* block = std::malloc(size ? size : 1)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
  ++frees;
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  ++frees;
  std::free(block);
}
