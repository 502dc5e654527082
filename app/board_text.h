// The board message as the board shows it, for a terminal: each row its 16
// fields of 4 characters between "|" marks. Field bytes are characters of
// the host's 8-bit code page and are shown as such in UTF-8; control
// characters are shown in caret form ("^C" for 0x03, "^?" for 0x7F, and
// "M-^A" for a code page's C1 control such as 0x81), since the message
// carries them unescaped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// Whether bytes are a board message: 136 bytes, STX "01", 64 field bytes,
// ETX, STX "02", 64 field bytes, ETX.
bool IsBoardMessage(std::string_view bytes);

// The two rows of a board message, each followed by a line end; nullopt
// when bytes are no board message.
std::optional<std::string> ShownBoard(std::string_view message);

}  // namespace tarnwick
