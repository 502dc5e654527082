// Read-only OLE2 compound document reader.
//
// Opening parses the header, gathers the FAT through the header's 109 DIFAT
// slots and the DIFAT sector chain, loads the mini FAT, the mini stream's
// chain and the directory, and settles once which storage owns which entry.
// Every table is sized by what the file's bytes hold, never by a count read
// from the header alone; every chain walk stops at a sector it has seen.
#include "reader/compound_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <span>
#include <utility>

#include "base/regular_file.h"

namespace tarnwick {

namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kHeaderSize = 512;
constexpr uint32_t kHeaderDifatSlots = 109;
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
constexpr uint32_t kEntrySize = 128;
constexpr uint32_t kMiniSectorShift = 6;
constexpr uint32_t kMiniSectorSize = 1u << kMiniSectorShift;
// Streams below this size live in the mini stream. Both versions of the
// format fix it at 4096; the header field is not consulted.
constexpr uint64_t kMiniStreamCutoff = 4096;

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Upper case for the letters of ASCII and Latin-1, as far as names are
// compared without regard to case.
char16_t FoldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  return c;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

}  // namespace

// The parsed container. Immutable once built; shared by every handle.
class TCompoundImage {
 public:
  struct TEntry {
    std::u16string Name;
    uint8_t Type = kCompoundUnused;
    uint32_t Left = kNoEntry;
    uint32_t Right = kNoEntry;
    uint32_t Child = kNoEntry;
    uint32_t Start = kEndOfChain;
    uint64_t Size = 0;
  };

  // nullptr, with the reason, when the container is unusable: too short
  // for its header, a wrong signature, a sector size other than 512 or
  // 4096, or no root entry.
  static std::shared_ptr<const TCompoundImage> Parse(std::vector<uint8_t> bytes,
                                                     TReadResult& failure);
  // The same for size bytes in a buffer of the image's own.
  static std::shared_ptr<const TCompoundImage> Parse(std::unique_ptr<uint8_t[]> bytes, size_t size,
                                                     TReadResult& failure);

  // Sectors (or mini sectors) of the chain from start, in order, at most
  // limit of them. Ends at the end-of-chain mark, at a number that names no
  // sector present, or at a sector already on the chain.
  std::vector<uint32_t> Chain(uint32_t start, uint64_t limit, bool mini) const;

  // The bytes of one sector (or mini sector) present in the image: the
  // unit's size, less for the last sector of a truncated file, 0 outside.
  uint32_t UnitBytes(uint32_t unit, bool mini) const;
  const uint8_t* UnitData(uint32_t unit, bool mini) const;

  uint32_t UnitShift(bool mini) const { return mini ? kMiniSectorShift : sector_shift_; }
  bool InMiniStream(uint32_t entry) const {
    return entry != 0 && entries_[entry].Size < kMiniStreamCutoff;
  }

  const TEntry& Entry(uint32_t index) const { return entries_[index]; }
  const std::vector<uint32_t>& Children(uint32_t storage) const { return children_[storage]; }

  uint64_t FileBytes() const { return bytes_.size(); }
  uint16_t MajorVersion() const { return major_version_; }
  uint32_t SectorSize() const { return sector_size_; }

 private:
  // Parse once the image holds its bytes.
  static std::shared_ptr<const TCompoundImage> Build(std::shared_ptr<TCompoundImage> image,
                                                     TReadResult& failure);
  uint64_t SectorOffsetBytes(uint32_t sector) const;
  void LoadFat();
  void LoadMiniFat();
  void LoadDirectory();
  void AssignChildren();
  void Walk(uint32_t storage, std::vector<bool>& claimed, std::vector<uint32_t>& storages);

  // The file's bytes, held by one of the two owners.
  std::vector<uint8_t> vector_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::span<const uint8_t> bytes_;
  uint16_t major_version_ = 0;
  uint32_t sector_shift_ = 0;
  uint32_t sector_size_ = 0;
  uint32_t sector_count_ = 0;          // sectors that start inside the file
  std::vector<uint32_t> fat_;          // one entry per sector present
  std::vector<uint32_t> mini_fat_;     // as far as its chain holds
  std::vector<uint32_t> mini_stream_;  // the root entry's chain
  std::vector<TEntry> entries_;
  std::vector<std::vector<uint32_t>> children_;  // per entry, in enumeration order
};

std::shared_ptr<const TCompoundImage> TCompoundImage::Parse(std::vector<uint8_t> bytes,
                                                            TReadResult& failure) {
  auto image = std::make_shared<TCompoundImage>();
  image->vector_ = std::move(bytes);
  image->bytes_ = image->vector_;
  return Build(std::move(image), failure);
}

std::shared_ptr<const TCompoundImage> TCompoundImage::Parse(std::unique_ptr<uint8_t[]> bytes,
                                                            size_t size, TReadResult& failure) {
  auto image = std::make_shared<TCompoundImage>();
  image->buffer_ = std::move(bytes);
  image->bytes_ = std::span<const uint8_t>(image->buffer_.get(), size);
  return Build(std::move(image), failure);
}

std::shared_ptr<const TCompoundImage> TCompoundImage::Build(std::shared_ptr<TCompoundImage> image,
                                                            TReadResult& failure) {
  const std::span<const uint8_t> bytes = image->bytes_;
  if (bytes.size() < kHeaderSize) {
    failure = {TReadCode::NoCompoundFile, "file shorter than a compound file header"};
    return nullptr;
  }
  if (!std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) {
    failure = {TReadCode::NoCompoundFile, "no compound file signature"};
    return nullptr;
  }
  const uint16_t shift = Le16(&bytes[0x1E]);
  if (shift != 9 && shift != 12) {
    failure = {TReadCode::NoCompoundFile, "compound file sector size other than 512 or 4096"};
    return nullptr;
  }

  image->major_version_ = Le16(&image->bytes_[0x1A]);
  image->sector_shift_ = shift;
  image->sector_size_ = 1u << shift;
  const uint64_t size = image->bytes_.size();
  // The header occupies sector -1 (its first 512 bytes in version 4).
  if (size > image->sector_size_) {
    const uint64_t sectors = (size - image->sector_size_ + image->sector_size_ - 1) >> shift;
    image->sector_count_ = static_cast<uint32_t>(std::min<uint64_t>(sectors, kMaxRegularSector));
  }
  image->LoadFat();
  image->LoadMiniFat();
  image->LoadDirectory();
  if (image->entries_.empty()) {
    failure = {TReadCode::NoCompoundFile, Le32(&bytes[0x30]) < image->sector_count_
                                              ? "compound file directory holds no whole entry"
                                              : "compound file directory starts beyond the file"};
    return nullptr;
  }
  if (image->entries_[0].Type != kCompoundRoot) {
    failure = {TReadCode::NoCompoundFile, "first compound file directory entry is no root"};
    return nullptr;
  }
  image->mini_stream_ = image->Chain(image->entries_[0].Start, image->sector_count_, false);
  image->AssignChildren();
  return image;
}

uint64_t TCompoundImage::SectorOffsetBytes(uint32_t sector) const {
  return (uint64_t{sector} + 1) << sector_shift_;
}

uint32_t TCompoundImage::UnitBytes(uint32_t unit, bool mini) const {
  if (!mini) {
    if (unit >= sector_count_) return 0;
    const uint64_t offset = SectorOffsetBytes(unit);
    return static_cast<uint32_t>(std::min<uint64_t>(sector_size_, bytes_.size() - offset));
  }
  const uint64_t offset = uint64_t{unit} << kMiniSectorShift;
  const uint64_t index = offset >> sector_shift_;
  if (index >= mini_stream_.size()) return 0;
  const uint32_t within = static_cast<uint32_t>(offset & (sector_size_ - 1));
  const uint32_t present = UnitBytes(mini_stream_[index], false);
  return present > within ? std::min(kMiniSectorSize, present - within) : 0;
}

const uint8_t* TCompoundImage::UnitData(uint32_t unit, bool mini) const {
  if (!mini) return bytes_.data() + SectorOffsetBytes(unit);
  const uint64_t offset = uint64_t{unit} << kMiniSectorShift;
  const uint32_t sector = mini_stream_[offset >> sector_shift_];
  return bytes_.data() + SectorOffsetBytes(sector) + (offset & (sector_size_ - 1));
}

std::vector<uint32_t> TCompoundImage::Chain(uint32_t start, uint64_t limit, bool mini) const {
  const std::vector<uint32_t>& table = mini ? mini_fat_ : fat_;
  // A mini sector needs a mini FAT entry; a sector needs to start in the
  // file (its FAT entry may be missing: then it ends the chain).
  const uint64_t units = mini ? table.size() : sector_count_;
  std::vector<uint32_t> chain;
  std::vector<bool> seen(units, false);
  uint32_t unit = start;
  while (chain.size() < limit && unit < units && !seen[unit]) {
    seen[unit] = true;
    chain.push_back(unit);
    unit = unit < table.size() ? table[unit] : kEndOfChain;
  }
  return chain;
}

// The FAT sector numbers come from the header's slots, then from the DIFAT
// chain, as many as the header counts (but never more than sectors in the
// file). Slots naming no sector present leave their part of the FAT free.
void TCompoundImage::LoadFat() {
  const uint32_t wanted = std::min(Le32(&bytes_[0x2C]), sector_count_);
  std::vector<uint32_t> fat_sectors;
  for (uint32_t i = 0; i < kHeaderDifatSlots && fat_sectors.size() < wanted; ++i) {
    fat_sectors.push_back(Le32(&bytes_[0x4C + 4 * i]));
  }
  const uint32_t per_difat = sector_size_ / 4 - 1;
  std::vector<bool> seen(sector_count_, false);
  uint32_t difat = Le32(&bytes_[0x44]);
  while (fat_sectors.size() < wanted && difat < sector_count_ && !seen[difat] &&
         UnitBytes(difat, false) == sector_size_) {
    seen[difat] = true;
    const uint8_t* data = UnitData(difat, false);
    for (uint32_t i = 0; i < per_difat && fat_sectors.size() < wanted; ++i) {
      fat_sectors.push_back(Le32(data + 4 * i));
    }
    difat = Le32(data + 4 * per_difat);
  }

  const uint32_t per_sector = sector_size_ / 4;
  fat_.assign(std::min<uint64_t>(uint64_t{fat_sectors.size()} * per_sector, sector_count_),
              kFreeSector);
  for (size_t k = 0; k < fat_sectors.size(); ++k) {
    const uint32_t sector = fat_sectors[k];
    const uint32_t present = UnitBytes(sector, false) / 4;
    const uint8_t* data = present ? UnitData(sector, false) : nullptr;
    for (uint32_t i = 0; i < present; ++i) {
      const uint64_t index = uint64_t{k} * per_sector + i;
      if (index >= fat_.size()) break;
      fat_[index] = Le32(data + 4 * i);
    }
  }
}

void TCompoundImage::LoadMiniFat() {
  for (uint32_t sector : Chain(Le32(&bytes_[0x3C]), sector_count_, false)) {
    const uint32_t present = UnitBytes(sector, false) / 4;
    const uint8_t* data = UnitData(sector, false);
    for (uint32_t i = 0; i < present; ++i) mini_fat_.push_back(Le32(data + 4 * i));
  }
}

void TCompoundImage::LoadDirectory() {
  const bool wide_sizes = major_version_ == 4;
  for (uint32_t sector : Chain(Le32(&bytes_[0x30]), sector_count_, false)) {
    const uint32_t present = UnitBytes(sector, false);
    const uint8_t* data = UnitData(sector, false);
    for (uint32_t at = 0; at + kEntrySize <= present; at += kEntrySize) {
      const uint8_t* p = data + at;
      TEntry entry;
      // The stored length counts bytes with the terminator; a damaged one
      // falls back to the 32-unit field, cut at its first zero.
      const uint32_t length = Le16(p + 0x40) / 2u;
      const uint32_t units = length >= 1 && length <= 32 ? length : 32;
      for (uint32_t i = 0; i < units; ++i) {
        const char16_t c = Le16(p + 2 * i);
        if (c == 0) break;
        entry.Name.push_back(c);
      }
      entry.Type = p[0x42];
      entry.Left = Le32(p + 0x44);
      entry.Right = Le32(p + 0x48);
      entry.Child = Le32(p + 0x4C);
      entry.Start = Le32(p + 0x74);
      entry.Size = Le32(p + 0x78);
      if (wide_sizes) entry.Size |= uint64_t{Le32(p + 0x7C)} << 32;
      entries_.push_back(std::move(entry));
    }
  }
}

// Settles, breadth first from the root, which storage lists which entry:
// each entry belongs to the first storage whose tree reaches it, so cycles
// and entries shared between trees cannot repeat or nest without end.
void TCompoundImage::AssignChildren() {
  children_.assign(entries_.size(), {});
  std::vector<bool> claimed(entries_.size(), false);
  claimed[0] = true;
  std::vector<uint32_t> storages = {0};
  for (size_t next = 0; next < storages.size(); ++next) Walk(storages[next], claimed, storages);
}

// In-order walk of one storage's sibling tree. A link to an entry out of
// range, unused or already claimed ends that branch.
void TCompoundImage::Walk(uint32_t storage, std::vector<bool>& claimed,
                          std::vector<uint32_t>& storages) {
  auto usable = [&](uint32_t index) {
    return index < entries_.size() && !claimed[index] && entries_[index].Type != kCompoundUnused;
  };
  std::vector<uint32_t> pending;
  uint32_t node = entries_[storage].Child;
  while (true) {
    while (usable(node)) {
      claimed[node] = true;
      pending.push_back(node);
      node = entries_[node].Left;
    }
    if (pending.empty()) break;
    node = pending.back();
    pending.pop_back();
    children_[storage].push_back(node);
    if (entries_[node].Type == kCompoundStorage) storages.push_back(node);
    node = entries_[node].Right;
  }
}

TCompoundStream::TCompoundStream(std::shared_ptr<const TCompoundImage> image, uint32_t entry)
    : image_(std::move(image)), entry_(entry), mini_(image_->InMiniStream(entry)) {
  const uint64_t size = image_->Entry(entry_).Size;
  const uint32_t shift = image_->UnitShift(mini_);
  const uint64_t unit_size = uint64_t{1} << shift;
  const uint64_t units = (size >> shift) + ((size & (unit_size - 1)) != 0);
  chain_ = image_->Chain(image_->Entry(entry_).Start, units, mini_);
  // Bytes run on while whole units follow each other; a unit cut by the
  // end of the file delivers its part and ends the stream.
  for (uint32_t unit : chain_) {
    const uint32_t present = image_->UnitBytes(unit, mini_);
    available_ += present;
    if (present < unit_size) break;
  }
  available_ = std::min(available_, size);
}

TCompoundStream::~TCompoundStream() = default;

uint64_t TCompoundStream::Size() const {
  return image_->Entry(entry_).Size;
}

uint64_t TCompoundStream::Available() const {
  return available_;
}

uint64_t TCompoundStream::Together(uint64_t limit) const {
  const uint32_t shift = image_->UnitShift(mini_);
  const uint64_t mask = (uint64_t{1} << shift) - 1;
  const uint64_t index = position_ >> shift;
  const uint64_t unit = chain_[index];
  uint64_t together = mask + 1 - (position_ & mask);
  // Mini sectors need not follow each other where their sectors do not.
  if (!mini_) {
    for (uint64_t next = index + 1;
         together < limit && next < chain_.size() && chain_[next] == unit + (next - index); ++next)
      together += mask + 1;
  }
  return std::min(together, limit);
}

uint32_t TCompoundStream::Read(void* buffer, uint32_t count) {
  const uint32_t total = static_cast<uint32_t>(std::min<uint64_t>(count, available_ - position_));
  const uint32_t shift = image_->UnitShift(mini_);
  const uint64_t mask = (uint64_t{1} << shift) - 1;
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < total) {
    const uint32_t unit = chain_[position_ >> shift];
    const uint32_t within = static_cast<uint32_t>(position_ & mask);
    const auto piece = static_cast<uint32_t>(Together(total - done));
    std::memcpy(out + done, image_->UnitData(unit, mini_) + within, piece);
    done += piece;
    position_ += piece;
  }
  return done;
}

const uint8_t* TCompoundStream::Lend(uint32_t least, uint32_t count, uint32_t& lent) {
  lent = 0;
  const uint64_t wanted = std::min<uint64_t>(count, available_ - position_);
  if (mini_ || wanted == 0) return nullptr;
  const uint64_t together = Together(wanted);
  if (together < std::min<uint64_t>(least, wanted)) return nullptr;
  const uint32_t shift = image_->UnitShift(false);
  const uint8_t* bytes = image_->UnitData(chain_[position_ >> shift], false) +
                         (position_ & ((uint64_t{1} << shift) - 1));
  lent = static_cast<uint32_t>(together);
  position_ += together;
  return bytes;
}

TCompoundStorage::TCompoundStorage(std::shared_ptr<const TCompoundImage> image, uint32_t entry,
                                   uint32_t depth)
    : image_(std::move(image)), entry_(entry), depth_(depth) {}

TCompoundStorage::~TCompoundStorage() = default;

std::vector<TCompoundElement> TCompoundStorage::Elements() const {
  std::vector<TCompoundElement> elements;
  for (uint32_t index : image_->Children(entry_)) {
    const TCompoundImage::TEntry& entry = image_->Entry(index);
    elements.push_back({entry.Name, entry.Type, entry.Size});
  }
  return elements;
}

std::unique_ptr<TCompoundStream> TCompoundStorage::OpenStream(std::u16string_view name) const {
  for (uint32_t index : image_->Children(entry_)) {
    const TCompoundImage::TEntry& entry = image_->Entry(index);
    if (entry.Type == kCompoundStream && SameName(entry.Name, name)) {
      return std::make_unique<TCompoundStream>(image_, index);
    }
  }
  return nullptr;
}

std::unique_ptr<TCompoundStorage> TCompoundStorage::OpenStorage(std::u16string_view name) const {
  if (depth_ >= kMaxStorageDepth) return nullptr;
  for (uint32_t index : image_->Children(entry_)) {
    const TCompoundImage::TEntry& entry = image_->Entry(index);
    if (entry.Type == kCompoundStorage && SameName(entry.Name, name)) {
      return std::make_unique<TCompoundStorage>(image_, index, depth_ + 1);
    }
  }
  return nullptr;
}

uint64_t TCompoundStorage::FileBytes() const {
  return image_->FileBytes();
}

TCompoundFile::TCompoundFile(std::shared_ptr<const TCompoundImage> image)
    : TCompoundStorage(std::move(image), 0, 0) {}

TCompoundFile::~TCompoundFile() = default;

std::unique_ptr<TCompoundFile> TCompoundFile::OpenBuffer(std::vector<uint8_t> bytes,
                                                         TReadResult* failure) {
  TReadResult result;
  std::shared_ptr<const TCompoundImage> image = TCompoundImage::Parse(std::move(bytes), result);
  if (failure) *failure = result;
  if (!image) return nullptr;
  return std::make_unique<TCompoundFile>(std::move(image));
}

// The path is opened once, without waiting (a FIFO or a device put in the
// file's place cannot block the read), and the descriptor, not the name,
// is checked: only a regular file is read. Its header is checked before
// the rest is read, so that neither a large file that is no compound
// document nor one larger than the bound costs more than its header. The
// size the file system gives is read in one go; whatever more the file
// turns out to hold (it may grow while being read) follows in pieces, up
// to the bound.
std::unique_ptr<TCompoundFile> TCompoundFile::Open(const std::string& path, TReadResult* failure) {
  TReadResult ignored;
  TReadResult& result = failure ? *failure : ignored;
  result = {};
  auto fail = [&](const char* reason) -> std::unique_ptr<TCompoundFile> {
    result = {TReadCode::NoCompoundFile, reason};
    return nullptr;
  };
  TRegularFile file(path);
  if (file.Failure()) return fail(file.Failure());
  uint8_t header[kHeaderSize];
  const ssize_t head = file.Read(header, kHeaderSize);
  if (head < 0) return fail("file header cannot be read");
  if (static_cast<size_t>(head) < kHeaderSize)
    return fail("file shorter than a compound file header");
  if (!std::equal(std::begin(kSignature), std::end(kSignature), header))
    return fail("no compound file signature");
  const uint64_t expected = std::max<uint64_t>(file.Size(), kHeaderSize);
  if (expected > kMaxFileBytes) return fail("file larger than any workbook the reader holds");

  size_t capacity = static_cast<size_t>(expected);
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[capacity]);
  if (!bytes) return fail("no memory for the file's image");
  std::memcpy(bytes.get(), header, kHeaderSize);
  ssize_t got = file.Read(bytes.get() + kHeaderSize, capacity - kHeaderSize);
  if (got < 0) return fail("file cannot be read");
  size_t size = kHeaderSize + static_cast<size_t>(got);
  constexpr size_t kPiece = 1 << 16;
  // A file that filled the buffer may hold more: one byte more decides.
  while (size == capacity) {
    uint8_t probe;
    const ssize_t more = file.Read(&probe, 1);
    if (more < 0) return fail("file cannot be read past its first size");
    if (more == 0) break;
    if (capacity >= kMaxFileBytes) return fail("file grew beyond any workbook the reader holds");
    capacity = static_cast<size_t>(
        std::min<uint64_t>(std::max(2 * capacity, size + kPiece), kMaxFileBytes));
    std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[capacity]);
    if (!grown) return fail("no memory for the grown file's image");
    std::memcpy(grown.get(), bytes.get(), size);
    bytes = std::move(grown);
    bytes[size++] = probe;
    got = file.Read(bytes.get() + size, capacity - size);
    if (got < 0) return fail("file cannot be read as it grew");
    size += static_cast<size_t>(got);
  }
  std::shared_ptr<const TCompoundImage> image =
      TCompoundImage::Parse(std::move(bytes), size, result);
  if (!image) return nullptr;
  return std::make_unique<TCompoundFile>(std::move(image));
}

uint16_t TCompoundFile::MajorVersion() const {
  return image_->MajorVersion();
}

uint32_t TCompoundFile::SectorSize() const {
  return image_->SectorSize();
}

}  // namespace tarnwick
