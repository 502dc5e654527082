// The value attributes of an OpenDocument cell as the model's numbers.
#pragma once

namespace tarnwick {

// `office:value`: a decimal number. False when absent or not a number.
bool ParseOdsNumber(const char* text, double& value);

// `office:date-value` ("2024-03-15" or "2024-03-15T12:30:00") as a date
// serial: of the 1900 system (days since 1899-12-30, 1900 counted as a leap
// year as .xls serials count it), or of the 1904 system (days since
// 1904-01-01) when date1904.
bool ParseOdsDate(const char* text, bool date1904, double& serial);

// `office:time-value`, an ISO 8601 duration ("PT12H30M00S", "-PT1H",
// "P1DT2H", fractional seconds), in days.
bool ParseOdsDuration(const char* text, double& days);

}  // namespace tarnwick
