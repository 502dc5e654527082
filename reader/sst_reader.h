// Decoding of the shared-string table (the SST record and its CONTINUE
// records) into the reader's array of wide strings: the k-th string of the
// table (k from 0) lands at position k + 1, where LABELSST cells look it up.
#pragma once

#include <cstdint>

namespace tarnwick {

class TXLSBlobArray;
class TWideStringArray;

// Decodes the SST record group: `announced` becomes the unique-string count
// of the first body, and strings are appended from position completed + 1
// on, `completed` counting each string finished. A string cut off by the
// end of the group stays partial at its position, not counted. Decoding
// stops at the end of the group, and also at a string header that does not
// fit in the rest of its body (a damaged table); what was decoded before
// stands. Work and memory stay proportional to the bytes present, whatever
// count is announced. Always returns 1.
int ReadSST(const TXLSBlobArray& group, TWideStringArray& strings, uint32_t& completed,
            uint32_t& announced);

}  // namespace tarnwick
