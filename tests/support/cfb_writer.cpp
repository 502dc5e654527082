// Test-only compound document writer.
#include "support/cfb_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace tarnwick::test {

namespace {

// Builds a compound file in memory from a tree of named nodes. Adding a stream or storage only
// records it in the tree; Build then sizes every region, fixes the sector numbers, and writes the
// FAT, header, DIFAT, directory and stream data into one zero-filled buffer. A node's index in the
// tree is also its directory entry index, and node 0 is the root. The layout that Build fills in
// along the way serves its own offset calculations and tells a test where to damage the result.
constexpr uint32_t kCutoff = 4096;
constexpr uint32_t kMiniSector = 64;
constexpr uint32_t kEntry = 128;
constexpr uint32_t kHeaderSlots = 109;
// FAT and DIFAT sectors belong to no chain; these marks in their own FAT entries keep them from
// looking free.
constexpr uint32_t kFatSectorMark = 0xFFFFFFFD;
constexpr uint32_t kDifatSectorMark = 0xFFFFFFFC;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;

// Rounds up: 4097 bytes in units of 512 give 9, and 0 bytes give 0.
uint32_t Units(uint64_t bytes, uint32_t unit) {
  return static_cast<uint32_t>((bytes + unit - 1) / unit);
}

char16_t Upper(char c) {
  return static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

// The format's order of siblings: shorter names first, then by upper case.
bool NameLess(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    if (Upper(a[i]) != Upper(b[i])) return Upper(a[i]) < Upper(b[i]);
  }
  return false;
}

}  // namespace

void PutLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  // A failed ASSERT returns from the function, so nothing is written out of range. It needs a void
  // function, which is why GetLe32 uses EXPECT and its own early return.
  ASSERT_LE(offset + 2, bytes.size());
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  ASSERT_LE(offset + 4, bytes.size());
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t GetLe32(const std::vector<uint8_t>& bytes, size_t offset) {
  EXPECT_LE(offset + 4, bytes.size());
  if (offset + 4 > bytes.size()) return 0;
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

std::vector<uint8_t> PatternBytes(size_t count, uint8_t seed) {
  std::vector<uint8_t> bytes(count);
  // 251 does not divide the sector sizes, so neighbouring sectors begin differently: with seed 0,
  // byte 0 is 0 and byte 512 is 10.
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>((i + seed) % 251);
  return bytes;
}

uint32_t CfbLayout::EntryIndex(const std::string& path) const {
  auto found = std::find(entry_paths.begin(), entry_paths.end(), path);
  EXPECT_NE(found, entry_paths.end()) << "no entry " << path;
  // There is no index to return, and going on with a made-up one would damage the wrong entry.
  if (found == entry_paths.end()) std::abort();
  return static_cast<uint32_t>(found - entry_paths.begin());
}

size_t CfbLayout::EntryOffset(uint32_t index) const {
  return SectorOffset(first_directory_sector) + size_t{index} * kEntry;
}

size_t CfbLayout::FatEntryOffset(uint32_t sector) const {
  const uint32_t per_sector = sector_size / 4;
  // With 512-byte sectors, the entry of sector 130 is number 2 in FAT sector 1, at 1024 + 8 =
  // 1032.
  return SectorOffset(sector / per_sector) + (sector % per_sector) * 4;
}

size_t CfbLayout::MiniFatEntryOffset(uint32_t mini_sector) const {
  return SectorOffset(first_mini_fat_sector) + size_t{mini_sector} * 4;
}

size_t CfbWriter::NodeFor(const std::string& path, bool storage) {
  size_t parent = 0;
  size_t begin = 0;
  while (true) {
    const size_t slash = path.find('/', begin);
    const bool last = slash == std::string::npos;
    const std::string name = path.substr(begin, last ? std::string::npos : slash - begin);
    const std::string node_path = path.substr(0, last ? std::string::npos : slash);
    // 0 can stand for "not found" because the root is nobody's child.
    size_t found = 0;
    for (size_t child : nodes_[parent].children) {
      if (nodes_[child].name == name) found = child;
    }
    if (found == 0) {
      found = nodes_.size();
      // Every name before the last becomes a storage: "A/B/dir" adds "A", "A/B" and "A/B/dir". The
      // storage flag counts only on creation. Nodes are linked by index because push_back may move
      // them.
      nodes_.push_back(Node{node_path, name, !last || storage, {}, {}});
      nodes_[parent].children.push_back(found);
    }
    if (last) return found;
    parent = found;
    begin = slash + 1;
  }
}

CfbWriter& CfbWriter::AddStream(const std::string& path, std::vector<uint8_t> bytes) {
  nodes_[NodeFor(path, false)].bytes = std::move(bytes);
  return *this;
}

CfbWriter& CfbWriter::AddStorage(const std::string& path) {
  NodeFor(path, true);
  return *this;
}

std::vector<uint8_t> CfbWriter::Build(const CfbOptions& options, CfbLayout* layout_out) const {
  CfbLayout layout;
  const bool v4 = options.major_version == 4;
  const uint32_t ss = v4 ? 4096 : 512;
  const uint32_t per_sector = ss / 4;
  layout.sector_size = ss;
  for (const Node& node : nodes_) layout.entry_paths.push_back(node.path);

  // Streams: small ones into the mini stream, the others into sectors.
  uint32_t mini_sectors = 0;
  uint32_t regular_sectors = 0;
  for (const Node& node : nodes_) {
    if (node.storage) continue;
    CfbLayout::Stream& stream = layout.streams[node.path];
    stream.mini = node.bytes.size() < kCutoff;
    if (stream.mini) {
      stream.units = Units(node.bytes.size(), kMiniSector);
      // An empty stream takes no mini sector, so it has no first one to point to.
      stream.start = stream.units ? mini_sectors : cfb::kEndOfChain;
      mini_sectors += stream.units;
    } else {
      stream.units = Units(node.bytes.size(), ss);
      stream.start = regular_sectors;  // relative for now
      regular_sectors += stream.units;
    }
  }
  layout.directory_sector_count = Units(uint64_t{nodes_.size()} * kEntry, ss);
  layout.mini_fat_sector_count = Units(uint64_t{mini_sectors} * 4, ss);
  layout.mini_stream_sector_count = Units(uint64_t{mini_sectors} * kMiniSector, ss);
  const uint32_t data_sectors = layout.directory_sector_count + layout.mini_fat_sector_count +
                                layout.mini_stream_sector_count + regular_sectors +
                                options.trailing_free_sectors;

  auto difat_for = [&](uint32_t fat) {
    return fat > kHeaderSlots ? Units(fat - kHeaderSlots, per_sector - 1) : 0;
  };
  // The FAT must have entries for itself and the DIFAT as well as the data, so its size is found
  // by trial. With 128 entries per sector, 127 data sectors fit with one FAT sector, but 128 need
  // two. A DIFAT sector lists per_sector - 1 FAT sectors, as its last slot links to the next one.
  uint32_t fat = 1;
  while (uint64_t{fat} * per_sector < uint64_t{fat} + difat_for(fat) + data_sectors) ++fat;
  fat += options.extra_fat_sectors;
  const uint32_t difat = difat_for(fat);
  layout.fat_sector_count = fat;
  for (uint32_t i = 0; i < difat; ++i) layout.difat_sectors.push_back(fat + i);
  layout.first_directory_sector = fat + difat;
  layout.first_mini_fat_sector = layout.first_directory_sector + layout.directory_sector_count;
  layout.first_mini_stream_sector = layout.first_mini_fat_sector + layout.mini_fat_sector_count;
  const uint32_t first_regular = layout.first_mini_stream_sector + layout.mini_stream_sector_count;
  for (auto& [path, stream] : layout.streams) {
    // Only now is the number of sectors in front of the large streams known.
    if (!stream.mini) stream.start += first_regular;
  }
  const uint32_t total = first_regular + regular_sectors + options.trailing_free_sectors;

  // The extra sector is the header's, which SectorOffset also skips.
  std::vector<uint8_t> bytes((size_t{total} + 1) * ss, 0);
  // FAT.
  std::vector<uint32_t> table(size_t{fat} * per_sector, cfb::kFree);
  for (uint32_t i = 0; i < fat; ++i) table[i] = kFatSectorMark;
  for (uint32_t s : layout.difat_sectors) table[s] = kDifatSectorMark;
  // Links a contiguous run: start 5 and count 3 store 6, 7 and the end mark. A count of 0 writes
  // nothing.
  auto chain = [&table](uint32_t start, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
      table[start + i] = i + 1 < count ? start + i + 1 : cfb::kEndOfChain;
  };
  chain(layout.first_directory_sector, layout.directory_sector_count);
  chain(layout.first_mini_fat_sector, layout.mini_fat_sector_count);
  chain(layout.first_mini_stream_sector, layout.mini_stream_sector_count);
  for (const auto& [path, stream] : layout.streams) {
    if (!stream.mini) chain(stream.start, stream.units);
  }
  for (size_t i = 0; i < table.size(); ++i) PutLe32(bytes, ss + i * 4, table[i]);

  // Header.
  static constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(bytes.data(), kSignature, sizeof kSignature);
  PutLe16(bytes, 0x18, 0x3E);
  PutLe16(bytes, 0x1A, v4 ? 4 : 3);
  PutLe16(bytes, 0x1C, 0xFFFE);
  // Sector sizes are stored as powers of two: 9 for 512, 12 for 4096, and 6 below for the 64-byte
  // mini sectors.
  PutLe16(bytes, 0x1E, v4 ? 12 : 9);
  PutLe16(bytes, 0x20, 6);
  PutLe32(bytes, 0x28, v4 ? layout.directory_sector_count : 0);
  PutLe32(bytes, 0x2C, fat);
  PutLe32(bytes, 0x30, layout.first_directory_sector);
  PutLe32(bytes, 0x38, kCutoff);
  PutLe32(bytes, 0x3C, mini_sectors ? layout.first_mini_fat_sector : cfb::kEndOfChain);
  PutLe32(bytes, 0x40, layout.mini_fat_sector_count);
  PutLe32(bytes, 0x44, difat ? layout.difat_sectors[0] : cfb::kEndOfChain);
  PutLe32(bytes, 0x48, difat);
  for (uint32_t i = 0; i < kHeaderSlots; ++i)
    PutLe32(bytes, 0x4C + 4 * i, i < fat ? i : cfb::kFree);
  // DIFAT sectors: the FAT sectors after the header's slots, then the next.
  uint32_t next_fat = kHeaderSlots;
  // next_fat runs on across the DIFAT sectors. With 512-byte sectors the first one lists FAT
  // sectors 109 to 235, and the second starts at 236.
  for (uint32_t d = 0; d < difat; ++d) {
    const size_t at = layout.SectorOffset(layout.difat_sectors[d]);
    for (uint32_t i = 0; i + 1 < per_sector; ++i, ++next_fat) {
      PutLe32(bytes, at + 4 * i, next_fat < fat ? next_fat : cfb::kFree);
    }
    PutLe32(bytes, at + ss - 4, d + 1 < difat ? layout.difat_sectors[d + 1] : cfb::kEndOfChain);
  }

  // Directory: every entry, then unused ones to the end of its sectors.
  const uint32_t capacity = layout.directory_sector_count * ss / kEntry;
  // The links can't stay zero, since 0 is the index of the root entry.
  for (uint32_t i = 0; i < capacity; ++i) {
    const size_t at = layout.EntryOffset(i);
    PutLe32(bytes, at + cfb::kEntryLeft, kNoEntry);
    PutLe32(bytes, at + cfb::kEntryRight, kNoEntry);
    PutLe32(bytes, at + cfb::kEntryChild, kNoEntry);
  }
  std::vector<uint32_t> left(nodes_.size(), kNoEntry);
  std::vector<uint32_t> right(nodes_.size(), kNoEntry);
  std::vector<uint32_t> child(nodes_.size(), kNoEntry);
  for (size_t n = 0; n < nodes_.size(); ++n) {
    // A copy is sorted, so the nodes keep the order that fixes their directory indexes.
    std::vector<size_t> sorted = nodes_[n].children;
    std::sort(sorted.begin(), sorted.end(),
              [this](size_t a, size_t b) { return NameLess(nodes_[a].name, nodes_[b].name); });
    // Balanced tree over sorted[lo, hi): the middle is the subtree's root.
    auto build = [&](auto& self, size_t lo, size_t hi) -> uint32_t {
      if (lo >= hi) return kNoEntry;
      // For three names the second is the root with one on either side; for two, the second is the
      // root and the first its left child.
      const size_t mid = lo + (hi - lo) / 2;
      const size_t node = sorted[mid];
      left[node] = self(self, lo, mid);
      right[node] = self(self, mid + 1, hi);
      return static_cast<uint32_t>(node);
    };
    child[n] = build(build, 0, sorted.size());
  }
  for (size_t n = 0; n < nodes_.size(); ++n) {
    const Node& node = nodes_[n];
    const size_t at = layout.EntryOffset(static_cast<uint32_t>(n));
    for (size_t i = 0; i < node.name.size() && i < 31; ++i) {
      PutLe16(bytes, at + 2 * i, static_cast<uint8_t>(node.name[i]));
    }
    // The length is in bytes and includes the terminating zero, so "Root Entry" gives 22. Names
    // are cut to 31 characters to leave room for it.
    PutLe16(bytes, at + cfb::kEntryNameLength,
            static_cast<uint16_t>((std::min<size_t>(node.name.size(), 31) + 1) * 2));
    bytes[at + cfb::kEntryType] = n == 0 ? 5 : node.storage ? 1 : 2;
    bytes[at + 0x43] = 1;  // black
    PutLe32(bytes, at + cfb::kEntryLeft, left[n]);
    PutLe32(bytes, at + cfb::kEntryRight, right[n]);
    PutLe32(bytes, at + cfb::kEntryChild, child[n]);
    if (n == 0) {
      // The root entry's start and size describe the mini stream, counted in whole mini sectors,
      // not any data of its own.
      PutLe32(bytes, at + cfb::kEntryStart,
              mini_sectors ? layout.first_mini_stream_sector : cfb::kEndOfChain);
      PutLe32(bytes, at + cfb::kEntrySize, mini_sectors * kMiniSector);
    } else if (!node.storage) {
      const CfbLayout::Stream& stream = layout.streams.at(node.path);
      PutLe32(bytes, at + cfb::kEntryStart, stream.start);
      PutLe32(bytes, at + cfb::kEntrySize, static_cast<uint32_t>(node.bytes.size()));
      PutLe32(bytes, at + cfb::kEntrySize + 4, options.size_high_bits);
    }
  }

  // Mini FAT and mini stream, then the streams in sectors.
  const size_t mini_stream_at = layout.SectorOffset(layout.first_mini_stream_sector);
  for (const Node& node : nodes_) {
    if (node.storage) continue;
    const CfbLayout::Stream& stream = layout.streams.at(node.path);
    if (stream.mini) {
      for (uint32_t i = 0; i < stream.units; ++i) {
        PutLe32(bytes, layout.MiniFatEntryOffset(stream.start + i),
                i + 1 < stream.units ? stream.start + i + 1 : cfb::kEndOfChain);
      }
      // An empty vector may have a null data pointer, which memcpy must not be given.
      if (!node.bytes.empty()) {
        std::memcpy(bytes.data() + mini_stream_at + size_t{stream.start} * kMiniSector,
                    node.bytes.data(), node.bytes.size());
      }
    } else {
      std::memcpy(bytes.data() + layout.SectorOffset(stream.start), node.bytes.data(),
                  node.bytes.size());
    }
  }
  // Entries left at zero would read as links to mini sector 0. With 10 mini sectors in use and 128
  // entries, the last 118 are marked free.
  for (uint32_t i = mini_sectors; i < layout.mini_fat_sector_count * per_sector; ++i) {
    PutLe32(bytes, layout.MiniFatEntryOffset(i), cfb::kFree);
  }
  // Moved out last, because the steps above still read offsets from it.
  if (layout_out) *layout_out = std::move(layout);
  return bytes;
}

}  // namespace tarnwick::test
