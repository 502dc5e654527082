// Read-only access to an OLE2 compound document (a small file system of
// storages and streams inside one file): open the file, find a stream or a
// sub-storage of a storage by name, list a storage's elements and read a
// stream sequentially. Knows nothing of what the streams hold.
//
// The whole file is read into memory once when it is opened; nothing is
// mapped, so a file that another program truncates or rewrites meanwhile
// cannot fault us. Storages and streams share that image: each handle keeps
// it alive, so handles may be released in any order.
//
// Damaged containers never make a read leave the image. A container too
// short for its header, with a wrong signature or sector size, or without a
// root entry at the start of its directory does not open (and says which); a chain that
// loops, ends early or leaves the file ends its stream there (a short read);
// a directory tree with cycles, shared nodes or out-of-range links yields
// each entry at most once, under the first storage that reaches it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_source.h"
#include "model/read_result.h"

namespace tarnwick {

class TCompoundImage;  // the parsed container, shared by all handles

// Object types of directory entries.
enum : uint8_t {
  kCompoundUnused = 0,
  kCompoundStorage = 1,
  kCompoundStream = 2,
  kCompoundRoot = 5,
};

// One element of a storage as the enumeration reports it.
struct TCompoundElement {
  std::u16string Name;
  uint8_t Type = kCompoundUnused;  // the entry's object type, as stored
  uint64_t Size = 0;               // stream size; version 3 files give only the low 32 bits
};

// A stream opened for sequential reading from its start.
class TCompoundStream : public TByteSource {
 public:
  TCompoundStream(std::shared_ptr<const TCompoundImage> image, uint32_t entry);
  ~TCompoundStream() override;

  // Copies up to count bytes from the current position and moves past them.
  // Returns the count copied: less than asked at the end of the stream or
  // where its chain is broken.
  uint32_t Read(void* buffer, uint32_t count) override;
  // Lends from the file's image: sectors that follow each other on the
  // chain and in the file. A stream in the mini stream lends nothing.
  const uint8_t* Lend(uint32_t least, uint32_t count, uint32_t& lent) override;

  // The size the directory gives (not checked against the chain).
  uint64_t Size() const;
  // How many bytes the stream can actually deliver from its start: the size,
  // cut at the first break of its chain. Never more than the file backs.
  uint64_t Available() const;
  uint64_t Position() const { return position_; }

 private:
  // How many of the next bytes, up to limit (at most what is left), lie
  // together in the image: the rest of the current unit and the whole
  // sectors after it that follow it in the file.
  uint64_t Together(uint64_t limit) const;

  std::shared_ptr<const TCompoundImage> image_;
  uint32_t entry_;
  bool mini_;                    // chain runs through the mini FAT
  std::vector<uint32_t> chain_;  // the stream's sectors (or mini sectors), in order
  uint64_t available_ = 0;
  uint64_t position_ = 0;
};

// A storage: the root of the file or one nested in it.
class TCompoundStorage {
 public:
  TCompoundStorage(std::shared_ptr<const TCompoundImage> image, uint32_t entry, uint32_t depth);
  virtual ~TCompoundStorage();

  // The storage's elements in the container's order (an in-order walk of
  // its sibling tree). Unused entries are left out.
  std::vector<TCompoundElement> Elements() const;

  // The first stream element whose name equals name without regard to case
  // (letters of ASCII and Latin-1), or nullptr when there is none.
  std::unique_ptr<TCompoundStream> OpenStream(std::u16string_view name) const;
  // The first storage element with that name, or nullptr. Storages nested
  // deeper than kMaxStorageDepth below the root do not open.
  std::unique_ptr<TCompoundStorage> OpenStorage(std::u16string_view name) const;

  static constexpr uint32_t kMaxStorageDepth = 256;

  // The size of the file the storage lies in.
  uint64_t FileBytes() const;

 protected:
  std::shared_ptr<const TCompoundImage> image_;

 private:
  uint32_t entry_;
  uint32_t depth_;  // 0 for the root
};

// An opened compound document: its root storage.
class TCompoundFile : public TCompoundStorage {
 public:
  // nullptr when the file cannot be read or is not a usable compound
  // document; then failure, when given, says why (TReadCode::NoCompoundFile
  // and a reason), else it is set to success. Only a regular file of at
  // most kMaxFileBytes is read.
  static std::unique_ptr<TCompoundFile> Open(const std::string& path,
                                             TReadResult* failure = nullptr);
  static std::unique_ptr<TCompoundFile> OpenBuffer(std::vector<uint8_t> bytes,
                                                   TReadResult* failure = nullptr);

  // The largest file opened: a workbook stream as long as the 32-bit
  // stream size of a version 3 container allows (4 GiB) with its FAT,
  // DIFAT and directory, far less than 64 MiB for such a stream.
  static constexpr uint64_t kMaxFileBytes = (uint64_t{4} << 30) + (uint64_t{64} << 20);

  explicit TCompoundFile(std::shared_ptr<const TCompoundImage> image);
  ~TCompoundFile() override;

  uint16_t MajorVersion() const;
  uint32_t SectorSize() const;
};

}  // namespace tarnwick
