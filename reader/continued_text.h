// The characters of a cell text that runs on from its record's body into
// the CONTINUE records of the group. A long LABEL does not fit in one record
// (Gnumeric writes BIFF5 LABEL texts of thousands of characters as a
// 2080-byte record and CONTINUE records). In BIFF8 every CONTINUE body goes
// on with one option byte whose bit 0 gives the width of the characters
// there; in BIFF5 the 8-bit characters simply go on from its first byte.
#pragma once

#include <cstdint>
#include <string>

namespace tarnwick {

class TXLSBlobArray;

// Reads count characters that start at offset of the group's first body,
// wide (UTF-16) or 8-bit there, going on into the following bodies as the
// BIFF version says. Sets complete to false, and returns what it found,
// when the group ends before count characters.
std::u16string ReadContinuedText(const TXLSBlobArray& group, uint32_t offset, uint32_t count,
                                 bool wide, bool biff8, bool& complete);

}  // namespace tarnwick
