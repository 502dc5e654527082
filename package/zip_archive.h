// The directory of a ZIP archive held in memory: the entries the central
// directory names, each checked against the file before it is handed out.
//
// The central directory is trusted over the local headers. An archive is
// refused (Open returns nullptr with a reason) when its end record, its
// Zip64 records or its central directory lie outside the file, when an
// entry's local header or data does, when two entries' data overlap or two
// entries share a name (compared without regard to ASCII case and to a
// leading '/'), or when a
// count claims more entries than the directory's bytes can hold. An entry
// that is encrypted or uses a method other than stored (0) and deflate (8)
// is kept but marked unreadable.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

struct TZipEntry {
  std::string Name;  // as stored: UTF-8 when flag bit 11 is set
  uint16_t Method = 0;
  bool Readable = false;  // stored or deflate, not encrypted
  uint32_t Crc = 0;
  uint64_t CompressedSize = 0;
  uint64_t UncompressedSize = 0;
  uint64_t LocalOffset = 0;  // of the local header
  uint64_t DataOffset = 0;   // of the compressed bytes, inside the file
};

class TZipArchive {
 public:
  // Whether the bytes start as a ZIP archive does (a local header, or the
  // end record of an empty archive).
  static bool HasSignature(const uint8_t* bytes, size_t length);

  // The archive in bytes, or nullptr with reason set.
  static std::unique_ptr<TZipArchive> Open(std::vector<uint8_t> bytes, std::string& reason);

  // The entry whose name equals name without regard to ASCII case (a
  // leading '/' on either is ignored), or nullptr.
  const TZipEntry* Find(std::string_view name) const;
  const std::vector<TZipEntry>& Entries() const { return entries_; }

  const uint8_t* Data() const { return bytes_.data(); }
  uint64_t Size() const { return bytes_.size(); }

 private:
  explicit TZipArchive(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool ReadDirectory(std::string& reason);

  std::vector<uint8_t> bytes_;
  std::vector<TZipEntry> entries_;
  // Each entry's name lower-cased, without a leading '/'.
  std::vector<std::string> keys_;
  // Indexes into entries_, ordered by key.
  std::vector<uint32_t> by_name_;
};

// Whether a and b are equal without regard to ASCII case.
bool EqualPartNames(std::string_view a, std::string_view b);

}  // namespace tarnwick
