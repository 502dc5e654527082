// ISO 8601 dates and times (as `t="d"` cells and OpenDocument date values
// hold them) as date serials.
#pragma once

#include <string_view>

namespace tarnwick {

// "2024-03-15", "2024-03-15T12:30:00", "2024-03-15T12:30:00.5Z" or a bare
// time "12:30:00" into the serial of the 1900 system (days since
// 1899-12-30, the time as the fraction). False for anything else.
bool ParseIsoDate(std::string_view text, double& serial);

}  // namespace tarnwick
