// The result codes of filling a workbook from a file: what every file
// reader returns and what opening a workbook hands out. Inside a reader a
// step's outcome is a TReadResult: success, or a failure with its kind and
// a short reason naming the structure and the bound that failed ("FAT
// chain loops", "file larger than any workbook the reader holds"); the
// kinds become the numeric codes only where a workbook is handed out
// (ReadCodeNumber).
#pragma once

#include <cstdint>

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

enum class TReadCode : uint8_t {
  Ok,
  // A BOF while no BIFF version is known, a record body cut short by the
  // end of the stream, or a FONT record of the wrong length.
  Malformed,
  // The file cannot be read or is no usable compound document.
  NoCompoundFile,
  NoWorkbookStream,
  // Encrypted in a way the reader does not decrypt.
  Encrypted,
  // A format recognised but not read (strict Office Open XML, .xlsb).
  UnsupportedFormat,
  // The stream ended inside a substream.
  Unterminated,
};

class [[nodiscard]] TReadResult {
 public:
  // Success.
  constexpr TReadResult() = default;
  // A failure; reason is a static text.
  constexpr TReadResult(TReadCode code, const char* reason) : code_(code), reason_(reason) {}

  constexpr bool Ok() const { return code_ == TReadCode::Ok; }
  constexpr TReadCode Code() const { return code_; }
  // Empty for success.
  constexpr const char* Reason() const { return reason_; }

 private:
  TReadCode code_ = TReadCode::Ok;
  const char* reason_ = "";
};

// 1 for Ok, -1 Malformed, -2 NoCompoundFile, -3 NoWorkbookStream,
// -4 Encrypted, -5 UnsupportedFormat, 100 Unterminated.
[[nodiscard]] constexpr int ReadCodeNumber(TReadCode code) {
  switch (code) {
    case TReadCode::Ok:
      return 1;
    case TReadCode::Malformed:
      return -1;
    case TReadCode::NoCompoundFile:
      return -2;
    case TReadCode::NoWorkbookStream:
      return -3;
    case TReadCode::Encrypted:
      return -4;
    case TReadCode::UnsupportedFormat:
      return -5;
    case TReadCode::Unterminated:
      return 100;
  }
  return -1;
}

// The kind of a numeric code: the inverse of ReadCodeNumber, Malformed for
// any number it does not give.
[[nodiscard]] constexpr TReadCode ReadCodeOf(int number) {
  switch (number) {
    case 1:
      return TReadCode::Ok;
    case -2:
      return TReadCode::NoCompoundFile;
    case -3:
      return TReadCode::NoWorkbookStream;
    case -4:
      return TReadCode::Encrypted;
    case -5:
      return TReadCode::UnsupportedFormat;
    case 100:
      return TReadCode::Unterminated;
    default:
      return TReadCode::Malformed;
  }
}

}  // namespace tarnwick
