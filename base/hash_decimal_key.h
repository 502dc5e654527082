// The decimal text of an unsigned 32-bit number as a wide hash key ("7" for
// 7), built without allocating. Tables that are arrays by position (sparse
// string arrays, record groups, numbered entries) key their slots this way.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick {

class TDecimalKey {
 public:
  explicit TDecimalKey(uint32_t n) {
    do {
      digits_[--start_] = static_cast<char16_t>(u'0' + n % 10);
      n /= 10;
    } while (n != 0);
  }

  std::u16string_view View() const { return {digits_ + start_, size_t{kMaxDigits} - start_}; }
  operator std::u16string_view() const { return View(); }  // NOLINT: a key is a view

 private:
  static constexpr uint8_t kMaxDigits = 10;  // 4294967295
  char16_t digits_[kMaxDigits];
  uint8_t start_ = kMaxDigits;
};

}  // namespace tarnwick
