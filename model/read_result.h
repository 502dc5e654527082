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
// A workbook format that is recognised but not read (strict Office Open
// XML, binary .xlsb).
inline constexpr int kReadUnsupportedFormat = -5;
// The stream ended inside a substream (no closing EOF record).
inline constexpr int kReadUnterminated = 100;

// The file and loaded formats of an Office Open XML workbook and of an
// OpenDocument spreadsheet (1 and 2 are BIFF5/7 and BIFF8, 3 the HTML save
// target).
inline constexpr int kFormatOfficeOpenXml = 4;
inline constexpr int kFormatOpenDocument = 5;

}  // namespace tarnwick
