#include "model/protect.h"

namespace tarnwick {

uint16_t PasswordVerifier(std::string_view password) {
  if (password.empty()) return 0;
  // The bytes of the password preceded by its length, folded from the last
  // one to the first with a 15-bit rotate and an XOR.
  uint16_t verifier = 0;
  auto fold = [&verifier](uint8_t byte) {
    const uint16_t high = (verifier & 0x4000) ? 1 : 0;
    verifier = static_cast<uint16_t>((((verifier << 1) & 0x7FFF) | high) ^ byte);
  };
  for (size_t i = password.size(); i-- > 0;) fold(static_cast<uint8_t>(password[i]));
  fold(static_cast<uint8_t>(password.size()));
  return static_cast<uint16_t>(verifier ^ 0xCE4B);
}

void TXLSProtect::Protect(std::string_view password) {
  const uint16_t hash = PasswordVerifier(password);
  if (HasPassword && hash != PasswordHash) return;
  Protected = true;
  PasswordHash = hash;
  HasPassword = !password.empty();
}

bool TXLSProtect::Unprotect(std::string_view password) {
  if (Protected && HasPassword && PasswordVerifier(password) != PasswordHash) return false;
  Protected = false;
  HasPassword = false;
  PasswordHash = 0;
  return true;
}

}  // namespace tarnwick
