// Number-format codes.
#include "formula/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "formula/date_serial.h"
#include "base/host_conversions.h"

namespace tarnwick {

namespace {

constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (Lower(text[at + i]) != Lower(word[i])) return false;
  return true;
}

struct TItem {
  enum TKind {
    kLiteral,
    kDigit,
    kPoint,
    kComma,
    kPercent,
    kExponent,
    kDate,
    kElapsed,
    kAmPm,
    kGeneral,
    kTextAt
  };
  TKind Kind;
  std::string Text;  // a literal's text; a date code's letter repeated; "AM/PM" or "A/P"
  char Letter = 0;   // a digit's placeholder, an exponent's sign, a date code's letter
  bool Minute = false;
};

std::vector<TItem> ReadSection(std::string_view s) {
  std::vector<TItem> items;
  auto literal = [&items](std::string text) {
    if (!items.empty() && items.back().Kind == TItem::kLiteral)
      items.back().Text += text;
    else
      items.push_back({TItem::kLiteral, std::move(text)});
  };
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    const char lower = Lower(c);
    if (c == '"') {
      const size_t end = s.find('"', i + 1);
      literal(
          std::string(s.substr(i + 1, (end == std::string_view::npos ? s.size() : end) - i - 1)));
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (c == '\\' || c == '_' || c == '*') {
      if (i + 1 < s.size() && c != '*') literal(c == '_' ? " " : std::string(1, s[i + 1]));
      i += 2;
    } else if (c == '[') {
      const size_t end = s.find(']', i);
      const std::string_view inside =
          s.substr(i + 1, (end == std::string_view::npos ? s.size() : end) - i - 1);
      const char first = inside.empty() ? 0 : Lower(inside[0]);
      if ((first == 'h' || first == 'm' || first == 's') &&
          inside.find_first_not_of(inside[0]) == std::string_view::npos) {
        items.push_back({TItem::kElapsed, std::string(inside), first});
      } else if (first == '$') {
        const std::string_view symbol = inside.substr(1, inside.find('-') - 1);
        literal(std::string(symbol));
      }
      i = end == std::string_view::npos ? s.size() : end + 1;
    } else if (c == '0' || c == '#' || c == '?') {
      items.push_back({TItem::kDigit, {}, c});
      ++i;
    } else if (c == '.') {
      items.push_back({TItem::kPoint, {}});
      ++i;
    } else if (c == ',') {
      items.push_back({TItem::kComma, {}});
      ++i;
    } else if (c == '%') {
      items.push_back({TItem::kPercent, {}});
      ++i;
    } else if (lower == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      items.push_back({TItem::kExponent, {}, s[i + 1]});
      i += 2;
    } else if (StartsWithNoCase(s, i, "general")) {
      items.push_back({TItem::kGeneral, {}});
      i += 7;
    } else if (StartsWithNoCase(s, i, "am/pm")) {
      items.push_back({TItem::kAmPm, "AM/PM"});
      i += 5;
    } else if (StartsWithNoCase(s, i, "a/p")) {
      items.push_back({TItem::kAmPm, "A/P"});
      i += 3;
    } else if (lower == 'y' || lower == 'm' || lower == 'd' || lower == 'h' || lower == 's') {
      size_t end = i;
      while (end < s.size() && Lower(s[end]) == lower) ++end;
      items.push_back({TItem::kDate, std::string(end - i, lower), lower});
      i = end;
    } else if (c == '@') {
      items.push_back({TItem::kTextAt, {}});
      ++i;
    } else {
      literal(std::string(1, c));
      ++i;
    }
  }
  return items;
}

// Splits at ";" outside quotes and after "\".
std::vector<std::string_view> Sections(std::string_view format) {
  std::vector<std::string_view> sections;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '"') quoted = !quoted;
    if (!quoted && format[i] == '\\') ++i;
    if (!quoted && i < format.size() && format[i] == ';') {
      sections.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(format.substr(start));
  return sections;
}

bool IsDateSection(const std::vector<TItem>& items) {
  for (const TItem& item : items)
    if (item.Kind == TItem::kDate || item.Kind == TItem::kElapsed || item.Kind == TItem::kAmPm)
      return true;
  return false;
}

std::string Padded(int64_t value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

bool FormatDate(double x, std::vector<TItem>& items, bool date1904, std::string& text) {
  // An "m" is a minute after an hour or before a second.
  int fractionDigits = 0;
  bool twelveHours = false;
  for (size_t i = 0; i < items.size(); ++i) {
    TItem& item = items[i];
    if (item.Kind == TItem::kAmPm) twelveHours = true;
    if (item.Kind == TItem::kPoint && i > 0 && items[i - 1].Kind == TItem::kDate &&
        items[i - 1].Letter == 's') {
      size_t j = i + 1;
      while (j < items.size() && items[j].Kind == TItem::kDigit && items[j].Letter == '0') ++j;
      fractionDigits = static_cast<int>(std::min<size_t>(j - i - 1, 3));
    }
    if (item.Kind != TItem::kDate || item.Letter != 'm' || item.Text.size() > 2) continue;
    for (size_t j = i; j-- > 0;) {
      if (items[j].Kind == TItem::kDate || items[j].Kind == TItem::kElapsed) {
        item.Minute = items[j].Letter == 'h';
        break;
      }
    }
    for (size_t j = i + 1; j < items.size() && !item.Minute; ++j) {
      if (items[j].Kind == TItem::kDate || items[j].Kind == TItem::kElapsed) {
        item.Minute = items[j].Letter == 's';
        break;
      }
    }
  }
  if (x < 0) return false;
  const double scale = 86400 * std::pow(10, fractionDigits);
  const double units = std::floor(x * scale + 0.5);
  const double unitsPerSecond = std::pow(10, fractionDigits);
  const double totalSeconds = std::floor(units / unitsPerSecond);
  const double days = std::floor(totalSeconds / 86400);
  const auto secondOfDay = static_cast<int64_t>(totalSeconds - days * 86400);
  const auto fraction = static_cast<int64_t>(units - totalSeconds * unitsPerSecond);
  TXLSCivilDate date{};
  if (!DateOfSerial(days, date1904, date)) return false;
  const int hour = static_cast<int>(secondOfDay / 3600);
  text.clear();
  for (size_t i = 0; i < items.size(); ++i) {
    const TItem& item = items[i];
    const size_t n = item.Text.size();
    switch (item.Kind) {
      case TItem::kLiteral:
        text += item.Text;
        break;
      case TItem::kElapsed: {
        const double total = item.Letter == 'h'   ? std::floor(totalSeconds / 3600)
                             : item.Letter == 'm' ? std::floor(totalSeconds / 60)
                                                  : totalSeconds;
        text += Padded(static_cast<int64_t>(total), n);
        break;
      }
      case TItem::kAmPm: {
        const bool pm = hour >= 12;
        text += item.Text == "A/P" ? (pm ? "P" : "A") : (pm ? "PM" : "AM");
        break;
      }
      case TItem::kPoint:
        if (fractionDigits > 0 && i > 0 && items[i - 1].Kind == TItem::kDate &&
            items[i - 1].Letter == 's') {
          text += '.' + Padded(fraction, static_cast<size_t>(fractionDigits));
          i += static_cast<size_t>(fractionDigits);
        } else {
          text += '.';
        }
        break;
      case TItem::kDate:
        switch (item.Letter) {
          case 'y':
            text += n <= 2 ? Padded(date.Year % 100, 2) : Padded(date.Year, 4);
            break;
          case 'm':
            if (item.Minute)
              text += Padded(secondOfDay / 60 % 60, n);
            else if (n <= 2)
              text += Padded(date.Month, n);
            else if (n == 3)
              text += std::string(kMonths[date.Month - 1]).substr(0, 3);
            else if (n == 4)
              text += kMonths[date.Month - 1];
            else
              text += kMonths[date.Month - 1][0];
            break;
          case 'd':
            if (n <= 2)
              text += Padded(date.Day, n);
            else if (n == 3)
              text += std::string(kDays[WeekdayOfSerial(days, date1904)]).substr(0, 3);
            else
              text += kDays[WeekdayOfSerial(days, date1904)];
            break;
          case 'h': {
            int shown = hour;
            if (twelveHours) shown = hour % 12 == 0 ? 12 : hour % 12;
            text += Padded(shown, std::min<size_t>(n, 2));
            break;
          }
          default:  // 's'
            text += Padded(secondOfDay % 60, std::min<size_t>(n, 2));
            break;
        }
        break;
      default:
        break;
    }
  }
  return true;
}

bool FormatPlain(double x, const std::vector<TItem>& items, bool signed_, std::string& text) {
  // The layout: placeholders before and after the point, grouping, the
  // thousands scaling, percent and the exponent's placeholders.
  std::string integerPlaces;
  std::string fractionPlaces;
  std::string exponentPlaces;
  char exponentSign = 0;
  bool point = false;
  bool grouping = false;
  int scaleDown = 0;
  int percents = 0;
  bool general = false;
  size_t firstDigit = items.size();
  size_t lastDigit = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const TItem& item = items[i];
    switch (item.Kind) {
      case TItem::kDigit:
        if (exponentSign)
          exponentPlaces += item.Letter;
        else if (point)
          fractionPlaces += item.Letter;
        else
          integerPlaces += item.Letter;
        firstDigit = std::min(firstDigit, i);
        lastDigit = i;
        break;
      case TItem::kPoint:
        if (!exponentSign) point = true;
        firstDigit = std::min(firstDigit, i);
        lastDigit = std::max(lastDigit, i);
        break;
      case TItem::kComma: {
        const bool digitAfter = i + 1 < items.size() && items[i + 1].Kind == TItem::kDigit;
        if (!point && !integerPlaces.empty() && digitAfter)
          grouping = true;
        else if (!integerPlaces.empty() || !fractionPlaces.empty())
          ++scaleDown;
        break;
      }
      case TItem::kPercent:
        ++percents;
        break;
      case TItem::kExponent:
        exponentSign = item.Letter;
        lastDigit = i;
        break;
      case TItem::kGeneral:
        general = true;
        firstDigit = std::min(firstDigit, i);
        lastDigit = std::max(lastDigit, i);
        break;
      default:
        break;
    }
  }
  double value = std::fabs(x) * std::pow(100, percents) / std::pow(1000, scaleDown);
  std::string number;
  if (general) {
    number = NumberToText(value);
  } else if (firstDigit == items.size()) {
    number.clear();
  } else {
    const int decimals = static_cast<int>(fractionPlaces.size());
    int exponent = 0;
    if (exponentSign && value != 0) {
      const int integerDigits = std::max(1, static_cast<int>(integerPlaces.size()));
      exponent = static_cast<int>(std::floor(std::log10(value))) - (integerDigits - 1);
      double mantissa = RoundDecimal(value / std::pow(10, exponent), decimals);
      if (mantissa >= std::pow(10, integerDigits)) {
        ++exponent;
        mantissa = RoundDecimal(value / std::pow(10, exponent), decimals);
      }
      value = mantissa;
    } else {
      value = RoundDecimal(value, decimals);
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string digits = buffer;
    const size_t dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
    if (whole == "0") whole.clear();
    // The integer places: every "0" shows, "?" shows a blank.
    const size_t zeros =
        integerPlaces.size() - std::min(integerPlaces.size(), integerPlaces.find_first_of("0?"));
    if (whole.size() < zeros) {
      std::string pad;
      for (size_t k = integerPlaces.size() - zeros; k < integerPlaces.size() - whole.size(); ++k)
        pad += integerPlaces[k] == '?' ? ' ' : '0';
      whole = pad + whole;
    }
    if (grouping) {
      std::string grouped;
      const size_t start = whole.find_first_not_of(' ');
      for (size_t k = 0; k < whole.size(); ++k) {
        grouped += whole[k];
        const size_t left = whole.size() - k - 1;
        if (start != std::string::npos && k >= start && left > 0 && left % 3 == 0) grouped += ',';
      }
      whole = grouped;
    }
    // The fraction places: trailing "#" drop zeros, "?" show blanks.
    for (size_t k = fractionPlaces.size(); k-- > 0;) {
      if (fraction[k] != '0' || fractionPlaces[k] == '0') break;
      if (fractionPlaces[k] == '#')
        fraction.erase(k, 1);
      else
        fraction[k] = ' ';
    }
    number = whole;
    if (point) number += '.' + fraction;
    if (exponentSign) {
      number += 'E';
      number += exponent < 0 ? "-" : exponentSign == '+' ? "+" : "";
      number += Padded(std::abs(exponent), exponentPlaces.size());
    }
    if (signed_ && x < 0 && number.find_first_of("123456789") != std::string::npos)
      number.insert(0, "-");
  }
  if (signed_ && general && x < 0) number.insert(0, "-");
  text.clear();
  bool placed = false;
  for (size_t i = 0; i < items.size(); ++i) {
    const TItem& item = items[i];
    if (i >= firstDigit && i <= lastDigit && firstDigit != items.size()) {
      if (!placed) text += number;
      placed = true;
      if (item.Kind != TItem::kLiteral) continue;
      // A literal inside the digits goes after them.
    }
    if (item.Kind == TItem::kLiteral) text += item.Text;
    if (item.Kind == TItem::kPercent) text += '%';
  }
  if (!placed) text += number;
  return true;
}

}  // namespace

double RoundDecimal(double x, int digits) {
  if (!std::isfinite(x) || digits > 300 || digits < -300) return x;
  const double scale = std::pow(10, std::abs(digits));
  double y = digits >= 0 ? x * scale : x / scale;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", y);
  y = std::strtod(buffer, nullptr);
  y = std::round(y);
  const double result = digits >= 0 ? y / scale : y * scale;
  return result + 0.0;
}

bool FormatNumber(double x, std::string_view format, bool date1904, std::string& text) {
  const std::vector<std::string_view> sections = Sections(format);
  if (sections.size() > 4) return false;
  size_t chosen = 0;
  if (x < 0 && sections.size() >= 2) chosen = 1;
  if (x == 0 && sections.size() >= 3) chosen = 2;
  std::vector<TItem> items = ReadSection(sections[chosen]);
  if (IsDateSection(items)) return FormatDate(x, items, date1904, text);
  return FormatPlain(x, items, chosen == 0, text);
}

}  // namespace tarnwick
