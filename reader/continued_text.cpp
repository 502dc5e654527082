// Cell texts running on into CONTINUE records.
#include "reader/continued_text.h"

#include <algorithm>

#include "base/blob_array.h"

namespace tarnwick {

std::u16string ReadContinuedText(const TXLSBlobArray& group, uint32_t offset, uint32_t count,
                                 bool wide, bool biff8, bool& complete) {
  std::u16string text;
  uint32_t left = count;
  for (uint32_t n = 0; left > 0 && n < group.Count(); ++n) {
    const TXLSBlob* body = group.Blob(n);
    if (!body) continue;
    // The offset belongs to body 0 alone; later bodies start at 0, or at 1 in BIFF8.
    uint32_t at = n == 0 ? offset : 0;
    if (n > 0 && biff8) {
      if (!body->Has(0, 1)) continue;
      wide = (body->ReadByte(0) & 1) != 0;
      at = 1;
    }
    // Keeps the unsigned subtraction below from wrapping when offset lies past the body's end.
    if (at >= body->DataLength()) continue;
    const uint32_t width = wide ? 2 : 1;
    // Rounds down to whole characters: 7 bytes of wide text give 3.
    const uint32_t chars = std::min(left, (body->DataLength() - at) / width);
    text += wide ? body->ReadWideText(at, chars * 2) : body->ReadAnsiText(at, chars);
    left -= chars;
  }
  // A count of 0 skips the loop and reports a complete, empty text.
  complete = left == 0;
  return text;
}

}  // namespace tarnwick
