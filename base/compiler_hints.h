// Hints to the compiler: which functions to inline or keep out of line,
// which are rarely called, which memory to fetch ahead of its use. They
// change speed only, never behaviour; every such hint in the product goes
// through this header, and docs/performance.md gives the measurements
// behind them.
#pragma once

// The function is inlined wherever it is called.
#define TARNWICK_ALWAYS_INLINE [[gnu::always_inline]]
// The function is never inlined: a rare path kept out of its caller.
#define TARNWICK_NOINLINE [[gnu::noinline]]
// The function is rarely called; its callers treat the call as unlikely.
#define TARNWICK_COLD [[gnu::cold]]
// The function never returns nullptr.
#define TARNWICK_RETURNS_NONNULL [[gnu::returns_nonnull]]

namespace tarnwick {

// Asks for the memory at address to be fetched for a read soon; never
// faults, whatever the address.
inline void PrefetchForRead(const void* address) {
  __builtin_prefetch(address);
}

}  // namespace tarnwick
