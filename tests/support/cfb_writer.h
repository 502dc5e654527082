// A test-only writer of compound documents. Tests build containers with the
// streams and storages they need (a workbook stream, a macro project),
// valid or, through the layout Build reports, damaged on purpose.
//
// Layout of what Build writes, in sector order: the FAT sectors, the DIFAT
// sectors, the directory, the mini FAT, the mini stream, then every stream
// of 4096 bytes or more (each contiguous, in the order added), then any
// trailing free sectors. Streams below 4096 bytes go to the mini stream, as
// the format requires. Each storage's children form a balanced tree in the
// format's name order (length, then upper-cased name), all nodes black.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarnwick::test {

struct CfbOptions {
  uint16_t major_version = 3;  // 3: 512-byte sectors, 4: 4096-byte sectors
  // FAT sectors beyond those needed (their entries all free); enough of
  // them push the FAT past the header's 109 slots into DIFAT sectors.
  uint32_t extra_fat_sectors = 0;
  // Free sectors written after the last stream.
  uint32_t trailing_free_sectors = 0;
  // Written into the high 32 bits of every stream size (a version 3 file
  // may carry garbage there).
  uint32_t size_high_bits = 0;
};

// Where Build put things.
struct CfbLayout {
  struct Stream {
    uint32_t start = 0;  // first sector, or first mini sector when mini
    uint32_t units = 0;  // sectors (or mini sectors) of its chain
    bool mini = false;
  };

  uint32_t sector_size = 512;
  uint32_t fat_sector_count = 0;  // FAT sectors start at sector 0
  std::vector<uint32_t> difat_sectors;
  uint32_t first_directory_sector = 0;
  uint32_t directory_sector_count = 0;
  uint32_t first_mini_fat_sector = 0;
  uint32_t mini_fat_sector_count = 0;
  uint32_t first_mini_stream_sector = 0;
  uint32_t mini_stream_sector_count = 0;
  std::vector<std::string> entry_paths;   // by directory index; "" is the root
  std::map<std::string, Stream> streams;  // by path

  size_t SectorOffset(uint32_t sector) const { return (size_t{sector} + 1) * sector_size; }
  uint32_t EntryIndex(const std::string& path) const;  // aborts the test when absent
  // Byte offset of a directory entry (the directory is contiguous).
  size_t EntryOffset(uint32_t index) const;
  size_t EntryOffset(const std::string& path) const { return EntryOffset(EntryIndex(path)); }
  size_t FatEntryOffset(uint32_t sector) const;  // the FAT is contiguous from sector 0
  size_t MiniFatEntryOffset(uint32_t mini_sector) const;
};

// Offsets of the directory entry fields.
namespace cfb {
inline constexpr size_t kEntryNameLength = 0x40;
inline constexpr size_t kEntryType = 0x42;
inline constexpr size_t kEntryLeft = 0x44;
inline constexpr size_t kEntryRight = 0x48;
inline constexpr size_t kEntryChild = 0x4C;
inline constexpr size_t kEntryStart = 0x74;
inline constexpr size_t kEntrySize = 0x78;
inline constexpr uint32_t kFree = 0xFFFFFFFF;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
}  // namespace cfb

void PutLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void PutLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
uint32_t GetLe32(const std::vector<uint8_t>& bytes, size_t offset);

// Bytes 0, 1, 2, ... of a pattern that repeats every 251 bytes, offset by
// seed, so that misplaced sectors show.
std::vector<uint8_t> PatternBytes(size_t count, uint8_t seed = 0);

class CfbWriter {
 public:
  // Paths separate storages with '/' ("_VBA_PROJECT_CUR/VBA/dir"); the
  // storages on the way are added when missing. Names are ASCII.
  CfbWriter& AddStream(const std::string& path, std::vector<uint8_t> bytes);
  CfbWriter& AddStorage(const std::string& path);

  std::vector<uint8_t> Build(const CfbOptions& options = {}, CfbLayout* layout = nullptr) const;

 private:
  struct Node {
    std::string path;
    std::string name;
    bool storage = false;
    std::vector<uint8_t> bytes;
    std::vector<size_t> children;  // node indexes
  };

  size_t NodeFor(const std::string& path, bool storage);

  std::vector<Node> nodes_ = {Node{"", "Root Entry", true, {}, {}}};
};

}  // namespace tarnwick::test
