// The central directory walk and its checks.
#include "package/zip_archive.h"

#include <algorithm>
#include <utility>

namespace tarnwick {

namespace {

// Signatures as Long reads them, lowest byte first: the bytes 50 4B 03 04 give 0x04034B50.
constexpr uint32_t kLocalHeader = 0x04034B50;
constexpr uint32_t kCentralHeader = 0x02014B50;
constexpr uint32_t kEndRecord = 0x06054B50;
constexpr uint32_t kZip64EndRecord = 0x06064B50;
constexpr uint32_t kZip64Locator = 0x07064B50;
// The sizes here are of the fixed fields alone; names, extra data and comments come on top.
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kZip64LocatorSize = 20;
constexpr uint64_t kZip64EndRecordSize = 56;
constexpr uint64_t kCentralHeaderSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
constexpr uint64_t kMaxComment = 0xFFFF;
constexpr uint16_t kZip64ExtraId = 0x0001;

// Little-endian reads from a buffer whose bounds the caller checked.
uint16_t Word(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Long(const uint8_t* p) {
  // Widened before the shift: a Word promotes to int, and a high half of 0x8000 or more would not
  // fit a signed 32-bit result.
  return Word(p) | static_cast<uint32_t>(Word(p + 2)) << 16;
}
uint64_t Quad(const uint8_t* p) {
  return Long(p) | static_cast<uint64_t>(Long(p + 4)) << 32;
}

// ASCII letters only and independent of the locale; the bytes of a multi-byte UTF-8 character stay
// as they are.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Lower(c);
  return out;
}

std::string_view WithoutSlash(std::string_view name) {
  return !name.empty() && name.front() == '/' ? name.substr(1) : name;
}

// True when [offset, offset + length) lies inside size bytes.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) {
  // Subtracts instead of adding, so that a huge length cannot wrap round. With size 100 and offset
  // 90, length 10 passes and 11 does not.
  return offset <= size && length <= size - offset;
}

// The Zip64 extra field (id 1) of a central header: the 8-byte values of
// the fields saturated at 0xFFFFFFFF, in the order uncompressed size,
// compressed size, local header offset. Fields the extra data lacks stay.
void ReadZip64Extra(const uint8_t* extra, uint64_t extraLength, TZipEntry& entry, uint64_t& local) {
  for (uint64_t e = 0; e + 4 <= extraLength;) {
    const uint16_t id = Word(extra + e);
    const uint64_t length = Word(extra + e + 2);
    // A record that claims more than the extra data holds ends the walk, and the values found so
    // far stand.
    if (e + 4 + length > extraLength) break;
    if (id == kZip64ExtraId) {
      const uint8_t* field = extra + e + 4;
      uint64_t left = length;
      for (uint64_t* value : {&entry.UncompressedSize, &entry.CompressedSize, &local}) {
        // A value that is not saturated has no place in the field. If only the local offset is
        // saturated, the first 8 bytes are that offset.
        if (*value != 0xFFFFFFFF) continue;
        if (left < 8) break;
        *value = Quad(field);
        field += 8;
        left -= 8;
      }
    }
    e += 4 + length;
  }
}

}  // namespace

bool EqualPartNames(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// The end record counts as well, because an archive without entries starts with it. Only the first
// four bytes are looked at, so Open may still refuse the file.
bool TZipArchive::HasSignature(const uint8_t* bytes, size_t length) {
  return length >= 4 && (Long(bytes) == kLocalHeader || Long(bytes) == kEndRecord);
}

// Takes over the bytes, which the offsets in the entries refer to. A failed check gives nullptr
// and a reason, never a partly read archive.
std::unique_ptr<TZipArchive> TZipArchive::Open(std::vector<uint8_t> bytes, std::string& reason) {
  std::unique_ptr<TZipArchive> archive(new TZipArchive(std::move(bytes)));
  if (!archive->ReadDirectory(reason)) return nullptr;
  return archive;
}

// Finds the end record, takes the directory's place from it or from its Zip64 counterpart, reads
// the entries, then checks overlaps and builds the name index that Find searches. Each offset is
// checked against its limit before anything is read there.
bool TZipArchive::ReadDirectory(std::string& reason) {
  const uint8_t* data = bytes_.data();
  const uint64_t size = bytes_.size();
  if (size < kEndRecordSize) {
    reason = "too short for a ZIP archive";
    return false;
  }
  // The end record, scanning back over a comment of up to 65535 bytes; the
  // comment length must reach the end of the file exactly.
  uint64_t end = 0;
  bool found = false;
  const uint64_t lowest =
      size - kEndRecordSize > kMaxComment ? size - kEndRecordSize - kMaxComment : 0;
  // The test comes before the decrement, so at runs from size - 22 down to lowest, both included.
  // A file of exactly 22 bytes gets one try, at 0.
  for (uint64_t at = size - kEndRecordSize + 1; at-- > lowest;) {
    // Signature bytes that happen to lie in the comment are passed over unless the length after
    // them also fits the file's end.
    if (Long(data + at) == kEndRecord && at + kEndRecordSize + Word(data + at + 20) == size) {
      end = at;
      found = true;
      break;
    }
  }
  if (!found) {
    reason = "no end of central directory record";
    return false;
  }
  uint64_t count = Word(data + end + 10);
  uint64_t directory_size = Long(data + end + 12);
  uint64_t directory_offset = Long(data + end + 16);
  uint64_t directory_limit = end;  // the directory lies before its end record(s)
  // One saturated field is enough to require the Zip64 records, and all three values are then
  // taken from there.
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
    if (end < kZip64LocatorSize || Long(data + end - kZip64LocatorSize) != kZip64Locator) {
      reason = "no Zip64 locator before the end record";
      return false;
    }
    const uint64_t zip64_end = Quad(data + end - kZip64LocatorSize + 8);
    if (!Inside(zip64_end, kZip64EndRecordSize, end - kZip64LocatorSize) ||
        Long(data + zip64_end) != kZip64EndRecord) {
      reason = "Zip64 end record outside the file";
      return false;
    }
    count = Quad(data + zip64_end + 32);
    directory_size = Quad(data + zip64_end + 40);
    directory_offset = Quad(data + zip64_end + 48);
    // The Zip64 record now bounds the directory, as it lies before the locator and the end record.
    directory_limit = zip64_end;
  }
  if (!Inside(directory_offset, directory_size, directory_limit)) {
    reason = "central directory outside the file";
    return false;
  }
  // Keeps a false count from driving the reserve below: a directory of 460 bytes can hold at most
  // 10 entries. Dividing avoids the overflow that multiplying a 64-bit count could bring.
  if (count > directory_size / kCentralHeaderSize) {
    reason = "more entries than the central directory holds";
    return false;
  }
  entries_.reserve(count);
  uint64_t at = directory_offset;
  const uint64_t directory_end = directory_offset + directory_size;
  for (uint64_t k = 0; k < count; ++k) {
    if (!Inside(at, kCentralHeaderSize, directory_end) || Long(data + at) != kCentralHeader) {
      reason = "central directory entry " + std::to_string(k) + " damaged";
      return false;
    }
    const uint8_t* header = data + at;
    const uint16_t flags = Word(header + 8);
    const uint64_t name_length = Word(header + 28);
    const uint64_t extra_length = Word(header + 30);
    const uint64_t comment_length = Word(header + 32);
    const uint64_t variable = name_length + extra_length + comment_length;
    if (!Inside(at + kCentralHeaderSize, variable, directory_end)) {
      reason = "central directory entry " + std::to_string(k) + " runs past the directory";
      return false;
    }
    TZipEntry entry;
    entry.Method = Word(header + 10);
    entry.Crc = Long(header + 16);
    entry.CompressedSize = Long(header + 20);
    entry.UncompressedSize = Long(header + 24);
    uint64_t local = Long(header + 42);
    entry.Name.assign(reinterpret_cast<const char*>(header + kCentralHeaderSize), name_length);
    ReadZip64Extra(header + kCentralHeaderSize + name_length, extra_length, entry, local);
    // Measured against the directory's start, so headers and data must lie wholly before it.
    if (!Inside(local, kLocalHeaderSize, directory_offset) || Long(data + local) != kLocalHeader) {
      reason = "local header of " + entry.Name + " outside the file or damaged";
      return false;
    }
    entry.LocalOffset = local;
    // The lengths come from the local header, whose extra data may differ in length from the
    // central one. A header at 0 with an 11-byte name and no extra data puts the data at 41.
    entry.DataOffset = local + kLocalHeaderSize + Word(data + local + 26) + Word(data + local + 28);
    if (!Inside(entry.DataOffset, entry.CompressedSize, directory_offset)) {
      reason = "data of " + entry.Name + " outside the file";
      return false;
    }
    // Encrypted entries (flag bit 0) and methods other than stored (0) and deflate (8) are listed
    // but marked unreadable, and do not fail the archive. A stored entry must also have equal
    // sizes.
    entry.Readable =
        (flags & 1) == 0 && (entry.Method == 8 ||
                             (entry.Method == 0 && entry.CompressedSize == entry.UncompressedSize));
    entries_.push_back(std::move(entry));
    at += kCentralHeaderSize + variable;
  }
  // No two entries overlap, from local header to the end of the data.
  std::vector<uint32_t> order(entries_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // In offset order, comparing neighbours is enough: when each entry ends by the next one's start,
  // no two further apart can meet.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return entries_[a].LocalOffset < entries_[b].LocalOffset;
  });
  for (size_t i = 1; i < order.size(); ++i) {
    const TZipEntry& before = entries_[order[i - 1]];
    // Touching is allowed: data ending at 100 and a header at 100 pass. Two directory entries that
    // share a local header are refused here.
    if (before.DataOffset + before.CompressedSize > entries_[order[i]].LocalOffset) {
      reason = "entries " + before.Name + " and " + entries_[order[i]].Name + " overlap";
      return false;
    }
  }
  // The permutation is reused and sorted again by key. keys_ runs parallel to entries_, which
  // stays in directory order, so both are reached through the indices in by_name_.
  by_name_ = std::move(order);
  keys_.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) keys_[i] = Lowered(WithoutSlash(entries_[i].Name));
  std::sort(by_name_.begin(), by_name_.end(),
            [&](uint32_t a, uint32_t b) { return keys_[a] < keys_[b]; });
  for (size_t i = 1; i < by_name_.size(); ++i) {
    // Sorting has put equal keys side by side. "/A.xml" and "a.xml" share a key and count as
    // duplicates, so Find has at most one answer.
    if (keys_[by_name_[i - 1]] == keys_[by_name_[i]]) {
      reason = "two entries named " + entries_[by_name_[i]].Name;
      return false;
    }
  }
  return true;
}

// Builds the key just as ReadDirectory did, so case and one leading slash do not matter. The
// pointer leads into entries_ and is good only while the archive lives.
const TZipEntry* TZipArchive::Find(std::string_view name) const {
  const std::string key = Lowered(WithoutSlash(name));
  const auto it = std::lower_bound(
      by_name_.begin(), by_name_.end(), key,
      [&](uint32_t index, const std::string& wanted) { return keys_[index] < wanted; });
  // lower_bound gives the first key not less than the wanted one, which may be a different name.
  if (it == by_name_.end() || keys_[*it] != key) return nullptr;
  return &entries_[*it];
}

}  // namespace tarnwick
