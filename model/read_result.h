// The result codes of filling a workbook from a file: what every file
// reader returns and what opening a workbook hands out.
#pragma once

namespace tarnwick {

inline constexpr int kReadOk = 1;
// A BOF while no BIFF version is known, a record body cut short by the end
// of the stream, or a FONT record of the wrong length.
inline constexpr int kReadMalformed = -1;
inline constexpr int kReadNoCompoundFile = -2;
inline constexpr int kReadNoWorkbookStream = -3;
// The workbook is encrypted in a way it cannot be read (a FILEPASS record
// whose method is not decrypted or whose verifier refuses the default
// password): its bodies are not read.
inline constexpr int kReadEncrypted = -4;
// The stream ended inside a substream (no closing EOF record).
inline constexpr int kReadUnterminated = 100;

}  // namespace tarnwick
