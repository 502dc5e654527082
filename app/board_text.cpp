// Showing the board's rows on a terminal.
#include "app/board_text.h"

#include "app/board_message.h"
#include "base/host_conversions.h"
#include "base/utf8.h"

namespace tarnwick {
namespace {

// Recognises a board message by its length and framing bytes and turns its two blocks of field
// bytes into terminal rows. ShownBoard lets IsBoardMessage check the bytes first, so the slices it
// passes on are full 64-byte rows; ShownRow cuts them at the field width and ShownChar makes each
// byte visible.
constexpr size_t kRowFields = 64;
// Offset of the second STX: 3 head bytes + 64 field bytes + 1 ETX = 68, so the second row's fields
// start at 71.
constexpr size_t kSecondRow = 68;
// STX "01" before the first row; ETX, STX "02" between the rows.
constexpr std::string_view kFirstHead = "\x02\x30\x31";
constexpr std::string_view kBetweenRows = "\x03\x02\x30\x32";

std::string ShownChar(char byte) {
  // The ranges below test the converted character, not the byte: a byte in 0x80..0x9F that the
  // code page maps to a printable character is shown as that character.
  const char16_t c = AnsiToWide(std::string_view(&byte, 1)).at(0);
  if (c < 0x20) return std::string("^") + static_cast<char>(c + 0x40);
  if (c == 0x7F) return "^?";
  if (c >= 0x80 && c < 0xA0) return std::string("M-^") + static_cast<char>(c - 0x80 + 0x40);
  return WideToUtf8(std::u16string_view(&c, 1));
}

std::string ShownRow(std::string_view fields) {
  std::string row = "|";
  for (size_t field = 0; field < fields.size(); field += kBoardFieldSize) {
    for (char byte : fields.substr(field, kBoardFieldSize)) row += ShownChar(byte);
    row += "|";
  }
  return row + "\n";
}

}  // namespace

bool IsBoardMessage(std::string_view bytes) {
  // The size test must stay first: it keeps substr and back() within bounds for short or empty
  // input.
  return bytes.size() == kBoardMessageSize && bytes.substr(0, 3) == kFirstHead &&
         bytes.substr(3 + kRowFields, 4) == kBetweenRows && bytes.back() == '\x03';
}

std::optional<std::string> ShownBoard(std::string_view message) {
  if (!IsBoardMessage(message)) return std::nullopt;
  return ShownRow(message.substr(3, kRowFields)) +
         ShownRow(message.substr(kSecondRow + 3, kRowFields));
}

}  // namespace tarnwick
