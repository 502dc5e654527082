/*
 * Turns the attribute texts of cell values into doubles: plain numbers, date serials and durations
 * in days. Each function takes the attribute pointer as it was looked up, so null means an absent
 * attribute and gives false. The functions share no state; callers use the result only after true.
 */
#include "ods/ods_values.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "base/decimal_number.h"
#include "base/iso_date.h"

namespace tarnwick {

namespace {

// The 1900-system serial of 1904-01-01.
constexpr double kDays1900To1904 = 1462;

}  // namespace

bool ParseOdsNumber(const char* text, double& value) {
  if (!text) return false;
  std::string_view view(text);
  if (!view.empty() && view.front() == '+') view.remove_prefix(1);
  // A number too large for a finite double is refused here, so no infinity reaches a cell.
  return ParseDecimalNumber(view, value) && std::isfinite(value);
}

bool ParseOdsDate(const char* text, bool date1904, double& serial) {
  if (!text || !ParseIsoDate(text, serial)) return false;
  // 1904-01-02 is 1463 in the 1900 system and becomes 1.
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
    // A unit letter must follow each number; testing for the end here also keeps the read of that
    // letter inside the text.
    if (result.ec != std::errc() || result.ptr == view.data() + view.size() || amount < 0)
      return false;
    const char unit = *result.ptr;
    view.remove_prefix(static_cast<size_t>(result.ptr - view.data()) + 1);
    // M counts as minutes and only after T; years and months are refused, having no fixed length.
    // "-P1DT2H" gives 86400 + 7200 = 93600 seconds, so about -1.0833 days.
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
  // "P" or "PT" without any amount is no duration.
  if (!any || !std::isfinite(seconds)) return false;
  days = (negative ? -seconds : seconds) / 86400;
  return true;
}

}  // namespace tarnwick
