// Protection state of a workbook or a sheet, with the 16-bit password
// verifier of the BIFF PASSWORD record.
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick {

// The rotate-and-XOR password verifier; the empty password gives 0.
uint16_t PasswordVerifier(std::string_view password);

struct TXLSProtect {
  bool Protected = false;
  bool HasPassword = false;
  uint16_t PasswordHash = 0;

  // Allowed when there is no password yet or the password matches; then
  // protects, keeping the password's hash (none for the empty password).
  void Protect(std::string_view password = {});
  // Allowed unless a password is set and this one does not match; then
  // clears all three fields. Returns whether it was allowed.
  bool Unprotect(std::string_view password = {});
};

}  // namespace tarnwick
