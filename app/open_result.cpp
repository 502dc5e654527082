// Meanings of the reader's result codes.
#include "app/open_result.h"

#include "open/workbook_open.h"

namespace tarnwick {

// Maps a reader result code to a fixed English meaning and sets it behind the number, so the
// operator's message keeps the exact code.
std::string DescribeOpenResult(int code) {
  // Stays in place for a code without a case below, so the result is complete for every int. A new
  // reader code needs its own case here, or it is reported with this wording.
  const char* meaning = "an unknown failure";
  switch (code) {
    case kReadOk:
      meaning = "success";
      break;
    case kReadMalformed:
      meaning = "a malformed or truncated record or part, or a BIFF version other than 5 and 8";
      break;
    case kReadNoCompoundFile:
      meaning = "not a compound document, or the file cannot be read";
      break;
    case kReadNoWorkbookStream:
      meaning = "no Workbook or Book stream in the compound document";
      break;
    case kReadEncrypted:
      meaning = "encrypted with a password other than the default one";
      break;
    case kReadUnsupportedFormat:
      meaning = "a workbook format that is not read (strict Office Open XML or .xlsb)";
      break;
    case kReadUnterminated:
      meaning = "the workbook stream ends inside a substream";
      break;
  }
  return "code " + std::to_string(code) + " (" + meaning + ")";
}

}  // namespace tarnwick
