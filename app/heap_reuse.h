// The poll reads the whole workbook afresh every period and lets the model
// go again, so each read needs the same memory as the last. By default the
// C library hands large freed blocks and the freed top of the heap back to
// the system, and the next read then takes every page fresh (zeroed by the
// kernel, one fault per page): for a workbook of a million cells that costs
// as much as the read itself. The executables ask the library at start-up
// to keep freed memory for the next read instead.
#pragma once

namespace tarnwick {

// Keeps freed heap memory in the process (up to a bound) and serves blocks
// of up to 32 MiB from the heap rather than from mappings of their own.
// Returns false where the C library offers no such settings; reading works
// the same either way.
bool KeepFreedHeapForNextRead();

}  // namespace tarnwick
