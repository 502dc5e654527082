// The message that carries the snapshot table to the display board: 136
// bytes of 8-bit characters, no length prefix and no line terminator.
//
//   STX "01" <16 fields from the first slots>  ETX
//   STX "02" <16 fields from the second slots> ETX
//
// Each field is its slot left-aligned in 4 bytes and filled with blanks
// ("%-4.4s"), so every field ends in at least one blank. Slot bytes are
// copied unchanged, STX and ETX included: the board protocol has no
// escaping.
#pragma once

#include <cstddef>
#include <string>

#include "app/cell_snapshot.h"

namespace tarnwick {

inline constexpr size_t kBoardFieldSize = 4;
inline constexpr size_t kBoardMessageSize = 136;

// The message for the table as it is now; always kBoardMessageSize bytes.
std::string BuildBoardMessage(const TCellSnapshot& snapshot);

}  // namespace tarnwick
