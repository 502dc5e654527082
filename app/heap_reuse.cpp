#include "app/heap_reuse.h"

#include <cstdlib>  // names the C library (__GLIBC__)

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tarnwick {

bool KeepFreedHeapForNextRead() {
#if defined(__GLIBC__)
  // The largest block the library serves from the heap is 32 MiB; the
  // whole file of a 17 MB workbook is one block. The freed top of the heap
  // is kept up to 512 MiB, more than the model of the largest sheet needs.
  constexpr int kHeapBlockLimit = 32 << 20;
  constexpr int kKeptTop = 512 << 20;
  const bool block = mallopt(M_MMAP_THRESHOLD, kHeapBlockLimit) == 1;
  const bool top = mallopt(M_TRIM_THRESHOLD, kKeptTop) == 1;
  return block && top;
#else
  return false;
#endif
}

}  // namespace tarnwick
