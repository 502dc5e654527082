// Record bodies for the format-table tests: a blob holding given bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/blob.h"

namespace tarnwick::test {

inline TXLSBlob BodyOf(const std::vector<uint8_t>& bytes) {
  TXLSBlob blob(static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(blob.Data(), bytes.data(), bytes.size());
  blob.SetDataLength(static_cast<uint32_t>(bytes.size()));
  return blob;
}

inline constexpr int kBiff5 = 0x500;
inline constexpr int kBiff8 = 0x600;

}  // namespace tarnwick::test
