// The date test of number format texts.
#include "styles/date_format.h"

#include <string>

#include "base/host_conversions.h"

namespace tarnwick {

bool IsDateFormatText(std::u16string_view text) {
  const std::string upper = UpperAscii(WideToAnsi(text));
  for (const char* pair : {"DD", "MM", "YY", "HH", "SS"}) {
    if (upper.find(pair) != std::string::npos) return true;
  }
  return false;
}

}  // namespace tarnwick
