/*
 * Replaces operator new and delete for the whole program so that each block's usable size is added
 * to one atomic counter when taken and subtracted when given back. Take also raises a high-water
 * mark, which ResetPeakHeap lowers to the bytes live at that moment.
 */
#include "peak_heap.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void* Take(std::size_t size) {
  // malloc(0) may return null, which would read as a failed allocation, so a request for no bytes
  // takes one.
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  const std::size_t now = live += malloc_usable_size(block);
  std::size_t high = peak.load();
  // A failed exchange reloads high, so the loop ends once this thread's total is stored or another
  // thread has stored one at least as large.
  while (now > high && !peak.compare_exchange_weak(high, now)) {
  }
  return block;
}

void Give(void* block) {
  if (!block) return;
  live -= malloc_usable_size(block);
  std::free(block);
}
}  // namespace

namespace tarnwick::test {
std::size_t LiveHeapBytes() {
  return live.load();
}
std::size_t PeakHeapBytes() {
  return peak.load();
}
void ResetPeakHeap() {
  peak = live.load();
}
}  // namespace tarnwick::test

void* operator new(std::size_t size) {
  if (void* block = Take(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* block = Take(size)) return block;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Take(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Take(size);
}
void operator delete(void* block) noexcept {
  Give(block);
}
void operator delete[](void* block) noexcept {
  Give(block);
}
void operator delete(void* block, std::size_t) noexcept {
  Give(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  Give(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  Give(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  Give(block);
}
