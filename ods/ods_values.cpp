#include "ods/ods_values.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "base/iso_date.h"

namespace tarnwick {

namespace {

// The 1900-system serial of 1904-01-01.
constexpr double kDays1900To1904 = 1462;

// The powers of ten a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// The most digits a plain decimal is read with: below 2^53, so exact.
constexpr int kMaxPlainDigits = 15;
static_assert(kMaxPlainDigits < std::size(kExactPowersOfTen));

// A plain decimal: `-`, then digits, then `.` and digits, each sign and
// part but the first digits optional, at most kMaxPlainDigits digits, up to
// the NUL. Its digits as an integer and the power of ten of its fraction
// are exact doubles, so the one division (correctly rounded, as IEEE
// arithmetic rounds) gives the double nearest the decimal, as from_chars
// does. False for any other text.
bool ParsePlainDecimal(const char* text, double& value) {
  const bool negative = *text == '-';
  if (negative) ++text;
  uint64_t digits = 0;
  int count = 0;
  const char* at = text;
  for (; *at >= '0' && *at <= '9'; ++at) {
    if (++count > kMaxPlainDigits) return false;
    digits = digits * 10 + static_cast<uint64_t>(*at - '0');
  }
  if (at == text) return false;
  int fraction = 0;
  if (*at == '.') {
    for (++at; *at >= '0' && *at <= '9'; ++at, ++fraction) {
      if (++count > kMaxPlainDigits) return false;
      digits = digits * 10 + static_cast<uint64_t>(*at - '0');
    }
    if (fraction == 0) return false;
  }
  if (*at != '\0') return false;
  const double magnitude = static_cast<double>(digits) / kExactPowersOfTen[fraction];
  value = negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

bool ParseOdsNumber(const char* text, double& value) {
  if (!text) return false;
  if (ParsePlainDecimal(text, value)) return true;
  std::string_view view(text);
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  const auto result = std::from_chars(view.data(), view.data() + view.size(), value);
  return !view.empty() && result.ec == std::errc() && result.ptr == view.data() + view.size() &&
         std::isfinite(value);
}

bool ParseOdsDate(const char* text, bool date1904, double& serial) {
  if (!text || !ParseIsoDate(text, serial)) return false;
  if (date1904) serial -= kDays1900To1904;
  return true;
}

bool ParseOdsDuration(const char* text, double& days) {
  if (!text) return false;
  std::string_view view(text);
  const bool negative = !view.empty() && view.front() == '-';
  if (negative) view.remove_prefix(1);
  if (view.empty() || view.front() != 'P') return false;
  view.remove_prefix(1);
  double seconds = 0;
  bool in_time = false;
  bool any = false;
  while (!view.empty()) {
    if (view.front() == 'T') {
      if (in_time) return false;
      in_time = true;
      view.remove_prefix(1);
      continue;
    }
    double amount = 0;
    const auto result = std::from_chars(view.data(), view.data() + view.size(), amount);
    if (result.ec != std::errc() || result.ptr == view.data() + view.size() || amount < 0)
      return false;
    const char unit = *result.ptr;
    view.remove_prefix(static_cast<size_t>(result.ptr - view.data()) + 1);
    if (!in_time && unit == 'D')
      seconds += amount * 86400;
    else if (in_time && unit == 'H')
      seconds += amount * 3600;
    else if (in_time && unit == 'M')
      seconds += amount * 60;
    else if (in_time && unit == 'S')
      seconds += amount;
    else
      return false;
    any = true;
  }
  if (!any || !std::isfinite(seconds)) return false;
  days = (negative ? -seconds : seconds) / 86400;
  return true;
}

}  // namespace tarnwick
