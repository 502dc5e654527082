/*
 * Builds a ZIP container in memory in one forward pass: local header, raw data, central directory,
 * end record. Nothing is patched afterwards, because the sizes are known beforehand and the
 * directory's place is measured as the vector grows.
 */
#include "fuzz/stored_archive.h"

namespace tarnwick::fuzz {

namespace {

// Low byte first, so 0x04034B50 becomes 50 4B 03 04; higher bytes beyond the count are dropped.
void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(value >> (8 * k)));
}
}  // namespace

std::vector<uint8_t> StoredArchive(std::span<const uint8_t> data, std::string_view name) {
  std::vector<uint8_t> out;
  const auto header = [&](uint32_t signature, bool central) {
    PutLe(out, signature, 4);
    if (central) PutLe(out, 20, 2);
    PutLe(out, 20, 2);
    PutLe(out, 0, 2);  // flags
    PutLe(out, 0, 2);  // stored
    PutLe(out, 0, 4);  // time, date
    PutLe(out, 0, 4);  // crc (not checked)
    // Compressed and plain size are equal because the data is stored.
    PutLe(out, data.size(), 4);
    PutLe(out, data.size(), 4);
    PutLe(out, name.size(), 2);
    PutLe(out, 0, 2);
    if (central) {
      PutLe(out, 0, 8);  // comment, disk, attributes
      PutLe(out, 0, 4);
      PutLe(out, 0, 4);  // local header at 0
    }
    out.insert(out.end(), name.begin(), name.end());
  };
  header(0x04034B50, false);
  out.insert(out.end(), data.begin(), data.end());
  // With 10 data bytes named "s.xml" this is 30 + 5 + 10 = 45.
  const uint64_t directory = out.size();
  header(0x02014B50, true);
  const uint64_t directory_size = out.size() - directory;
  PutLe(out, 0x06054B50, 4);
  PutLe(out, 0, 4);
  PutLe(out, 1, 2);
  PutLe(out, 1, 2);
  PutLe(out, directory_size, 4);
  PutLe(out, directory, 4);
  PutLe(out, 0, 2);
  return out;
}

}  // namespace tarnwick::fuzz
