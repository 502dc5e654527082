// Damaged and hostile containers: each is a valid container from the test
// writer with one fault put in, and each gives one clear outcome: -2 with
// the reason when the container is unusable, -3 when the workbook stream
// cannot be found, or the stream opens and reads as far as its chain holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "reader/compound_file.h"
#include "reader/file_storage_load.h"
#include "support/cfb_writer.h"

namespace tarnwick {
namespace {

using test::CfbLayout;
using test::CfbOptions;
using test::CfbWriter;
using test::GetLe32;
using test::PatternBytes;
using test::PutLe32;
namespace cfb = test::cfb;

struct Outcome {
  int result;               // 1, -2 or -3, as the reader reports opening
  uint64_t bytes = 0;       // read from the workbook stream when 1
  bool prefix = true;       // and they are the first bytes of the original
  const char* reason = "";  // why the container does not open, when -2
};

// Opens like the reader does: the file, then "workbook", then "book".
Outcome OpenAndRead(std::vector<uint8_t> bytes, const std::vector<uint8_t>& original) {
  TReadResult opened;
  auto file = TCompoundFile::OpenBuffer(std::move(bytes), &opened);
  if (!file) return {-2, 0, true, opened.Reason()};
  auto stream = file->OpenStream(u"workbook");
  if (!stream) stream = file->OpenStream(u"book");
  if (!stream) return {-3};
  std::vector<uint8_t> got;
  uint8_t buffer[700];
  while (uint32_t n = stream->Read(buffer, sizeof buffer))
    got.insert(got.end(), buffer, buffer + n);
  EXPECT_EQ(stream->Available(), got.size());
  const bool prefix =
      got.size() <= original.size() && std::equal(got.begin(), got.end(), original.begin());
  return {1, got.size(), prefix};
}

using Damage = std::function<void(std::vector<uint8_t>&, const CfbLayout&)>;

struct Case {
  const char* name;
  uint32_t stream_size;  // of "Workbook"; below 4096 it lives in the mini stream
  Damage damage;
  Outcome expected;
};

size_t Entry(const CfbLayout& l, const char* path, size_t field) {
  return l.EntryOffset(path) + field;
}

// The n-th sector (or mini sector) of the workbook stream's chain.
uint32_t Unit(const CfbLayout& l, uint32_t n) {
  return l.streams.at("Workbook").start + n;
}

TEST(DamagedContainer, EachGivesItsOutcome) {
  const Case cases[] = {
      {"empty file",
       3000,
       [](auto& b, auto&) { b.clear(); },
       {-2, 0, true, "file shorter than a compound file header"}},
      {"shorter than its header",
       3000,
       [](auto& b, auto&) { b.resize(511); },
       {-2, 0, true, "file shorter than a compound file header"}},
      {"header only",
       3000,
       [](auto& b, auto&) { b.resize(512); },
       {-2, 0, true, "compound file directory starts beyond the file"}},
      {"wrong signature",
       3000,
       [](auto& b, auto&) { b[7] ^= 1; },
       {-2, 0, true, "no compound file signature"}},
      {"sector shift 10",
       3000,
       [](auto& b, auto&) { b[0x1E] = 10; },
       {-2, 0, true, "compound file sector size other than 512 or 4096"}},
      {"directory start past the end",
       3000,
       [](auto& b, auto&) { PutLe32(b, 0x30, 100000); },
       {-2, 0, true, "compound file directory starts beyond the file"}},
      {"directory start end of chain",
       3000,
       [](auto& b, auto&) { PutLe32(b, 0x30, cfb::kEndOfChain); },
       {-2, 0, true, "compound file directory starts beyond the file"}},
      {"root entry unused",
       3000,
       [](auto& b, auto& l) { b[Entry(l, "", cfb::kEntryType)] = 0; },
       {-2, 0, true, "first compound file directory entry is no root"}},
      {"root entry a plain storage",
       3000,
       [](auto& b, auto& l) { b[Entry(l, "", cfb::kEntryType)] = 1; },
       {-2, 0, true, "first compound file directory entry is no root"}},

      {"stream name changed",
       3000,
       [](auto& b, auto& l) { b[Entry(l, "Workbook", 0)] = 'X'; },
       {-3}},
      {"stream entry made a storage",
       3000,
       [](auto& b, auto& l) { b[Entry(l, "Workbook", cfb::kEntryType)] = 1; },
       {-3}},
      {"stream entry unused",
       3000,
       [](auto& b, auto& l) { b[Entry(l, "Workbook", cfb::kEntryType)] = 0; },
       {-3}},
      {"root child out of range",
       3000,
       [](auto& b, auto& l) { PutLe32(b, Entry(l, "", cfb::kEntryChild), 0x7FFFFFF0); },
       {-3}},
      {"root child is the root",
       3000,
       [](auto& b, auto& l) { PutLe32(b, Entry(l, "", cfb::kEntryChild), 0); },
       {-3}},
      {"root child none",
       3000,
       [](auto& b, auto& l) { PutLe32(b, Entry(l, "", cfb::kEntryChild), cfb::kFree); },
       {-3}},
      {"stream's sibling links to itself",
       3000,
       [](auto& b, auto& l) {
         PutLe32(b, Entry(l, "Workbook", cfb::kEntryLeft), l.EntryIndex("Workbook"));
         PutLe32(b, Entry(l, "Workbook", cfb::kEntryRight), l.EntryIndex("Workbook"));
       },
       {1, 3000}},
      {"stream's child links to the root",
       3000,
       [](auto& b, auto& l) { PutLe32(b, Entry(l, "Workbook", cfb::kEntryChild), 0); },
       {1, 3000}},

      // Chains of a stream in sectors (5000 bytes: 10 sectors of 512).
      {"FAT chain ends early",
       5000,
       [](auto& b, auto& l) { PutLe32(b, l.FatEntryOffset(Unit(l, 3)), cfb::kEndOfChain); },
       {1, 4 * 512}},
      {"FAT chain loops",
       5000,
       [](auto& b, auto& l) { PutLe32(b, l.FatEntryOffset(Unit(l, 2)), Unit(l, 0)); },
       {1, 3 * 512}},
      {"FAT chain names a free sector",
       5000,
       [](auto& b, auto& l) { PutLe32(b, l.FatEntryOffset(Unit(l, 1)), cfb::kFree); },
       {1, 2 * 512}},
      {"FAT chain leaves the file",
       5000,
       [](auto& b, auto& l) { PutLe32(b, l.FatEntryOffset(Unit(l, 4)), 0x00FFFFFF); },
       {1, 5 * 512}},
      {"stream start past the end",
       5000,
       [](auto& b, auto& l) { PutLe32(b, Entry(l, "Workbook", cfb::kEntryStart), 0x00FFFFFF); },
       {1, 0}},
      {"file cut inside the stream",
       5000,
       [](auto& b, auto& l) { b.resize(l.SectorOffset(Unit(l, 6)) + 100); },
       {1, 6 * 512 + 100}},
      {"size larger than the chain",
       5000,
       [](auto& b, auto& l) { PutLe32(b, Entry(l, "Workbook", cfb::kEntrySize), 9000); },
       {1, 10 * 512, false}},
      {"FAT sector slot past the end",
       5000,
       [](auto& b, auto&) { PutLe32(b, 0x4C, 0x00FFFFFF); },
       {1, 512}},
      {"FAT sector count huge",
       5000,
       [](auto& b, auto&) { PutLe32(b, 0x2C, 0xFFFFFFF0); },
       {1, 5000}},
      {"FAT sector count zero", 5000, [](auto& b, auto&) { PutLe32(b, 0x2C, 0); }, {1, 512}},
      {"DIFAT fields hostile",
       5000,
       [](auto& b, auto&) {
         PutLe32(b, 0x44, 3);
         PutLe32(b, 0x48, 0xFFFFFFFF);
       },
       {1, 5000}},

      // Chains of a stream in the mini stream (3000 bytes: 47 mini sectors).
      {"mini FAT chain ends early",
       3000,
       [](auto& b, auto& l) { PutLe32(b, l.MiniFatEntryOffset(Unit(l, 9)), cfb::kEndOfChain); },
       {1, 10 * 64}},
      {"mini FAT chain loops",
       3000,
       [](auto& b, auto& l) { PutLe32(b, l.MiniFatEntryOffset(Unit(l, 5)), Unit(l, 1)); },
       {1, 6 * 64}},
      {"mini FAT chain past the mini FAT",
       3000,
       [](auto& b, auto& l) { PutLe32(b, l.MiniFatEntryOffset(Unit(l, 0)), 100000); },
       {1, 64}},
      {"mini stream start past the end",
       3000,
       [](auto& b, auto& l) { PutLe32(b, Entry(l, "", cfb::kEntryStart), 0x00FFFFFF); },
       {1, 0}},
      {"mini stream chain loops",
       3000,
       [](auto& b, auto& l) {
         PutLe32(b, l.FatEntryOffset(l.first_mini_stream_sector + 2), l.first_mini_stream_sector);
       },
       {1, 3 * 512}},
      {"mini FAT missing",
       3000,
       [](auto& b, auto&) { PutLe32(b, 0x3C, cfb::kEndOfChain); },
       {1, 0}},
      {"mini size larger than the chain",
       3000,
       [](auto& b, auto& l) { PutLe32(b, Entry(l, "Workbook", cfb::kEntrySize), 4000); },
       {1, 47 * 64, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> original = PatternBytes(c.stream_size, 11);
    CfbLayout layout;
    std::vector<uint8_t> bytes = CfbWriter()
                                     .AddStream("Workbook", original)
                                     .AddStream("Other", PatternBytes(100, 3))
                                     .Build({}, &layout);
    c.damage(bytes, layout);
    const Outcome got = OpenAndRead(std::move(bytes), original);
    EXPECT_EQ(got.result, c.expected.result);
    EXPECT_EQ(got.bytes, c.expected.bytes);
    EXPECT_STREQ(got.reason, c.expected.reason);
    if (c.expected.prefix) {
      EXPECT_TRUE(got.prefix);
    }
  }
}

// A FAT beyond the header's slots that cannot be reached ends the stream
// where the reachable FAT ends: the sectors mapped by the first 109 FAT
// sectors, and the one sector named by the last of their entries.
TEST(DamagedContainer, UnreachableDifatSectorsCutTheStream) {
  const std::vector<uint8_t> original = PatternBytes(8'000'000, 1);
  const Damage damages[] = {
      [](auto& b, auto&) { PutLe32(b, 0x44, cfb::kEndOfChain); },
      [](auto& b, auto&) { PutLe32(b, 0x44, 0x00FFFFFF); },
      [](auto& b, auto& l) { PutLe32(b, 0x44, l.first_directory_sector); },
  };
  for (const Damage& damage : damages) {
    CfbLayout layout;
    std::vector<uint8_t> bytes = CfbWriter().AddStream("Workbook", original).Build({}, &layout);
    ASSERT_EQ(layout.difat_sectors.size(), 1u);
    damage(bytes, layout);
    const uint64_t reachable = 109 * 128 + 1 - layout.streams.at("Workbook").start;
    const Outcome got = OpenAndRead(std::move(bytes), original);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.bytes, reachable * 512);
    EXPECT_TRUE(got.prefix);
  }
}

// A DIFAT chain that loops stops at the repeated sector; the FAT it had
// already named stays usable.
TEST(DamagedContainer, DifatChainLoopEnds) {
  const std::vector<uint8_t> original = PatternBytes(8'000'000, 1);
  CfbLayout layout;
  std::vector<uint8_t> bytes =
      CfbWriter().AddStream("Workbook", original).Build({.extra_fat_sectors = 200}, &layout);
  ASSERT_GE(layout.difat_sectors.size(), 2u);
  const size_t next = layout.SectorOffset(layout.difat_sectors[0]) + 512 - 4;
  ASSERT_EQ(GetLe32(bytes, next), layout.difat_sectors[1]);
  PutLe32(bytes, next, layout.difat_sectors[0]);
  const Outcome got = OpenAndRead(std::move(bytes), original);
  EXPECT_EQ(got.result, 1);
  EXPECT_EQ(got.bytes, original.size());  // the first DIFAT sector names all FAT in use
}

// Sibling links that form a cycle, or that two storages share, yield each
// entry once, under the first storage that reaches it.
TEST(DamagedContainer, DirectoryCyclesAndSharedEntriesYieldEachEntryOnce) {
  CfbLayout layout;
  std::vector<uint8_t> bytes = CfbWriter()
                                   .AddStream("A", PatternBytes(10))
                                   .AddStream("BB", PatternBytes(20))
                                   .AddStream("CCC", PatternBytes(30))
                                   .AddStream("S/Inner", PatternBytes(40))
                                   .Build({}, &layout);
  // The root's tree is BB with S (and A below it) to the left and CCC to
  // the right; make CCC point back to BB and A, and make storage S's tree
  // reach A and S itself.
  PutLe32(bytes, layout.EntryOffset("CCC") + cfb::kEntryLeft, layout.EntryIndex("BB"));
  PutLe32(bytes, layout.EntryOffset("CCC") + cfb::kEntryRight, layout.EntryIndex("A"));
  PutLe32(bytes, layout.EntryOffset("S/Inner") + cfb::kEntryLeft, layout.EntryIndex("A"));
  PutLe32(bytes, layout.EntryOffset("S/Inner") + cfb::kEntryRight, layout.EntryIndex("S"));
  auto file = TCompoundFile::OpenBuffer(std::move(bytes));
  ASSERT_NE(file, nullptr);
  std::vector<std::u16string> names;
  for (const TCompoundElement& e : file->Elements()) names.push_back(e.Name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"S", u"BB", u"CCC"}));
  auto storage = file->OpenStorage(u"S");
  ASSERT_NE(storage, nullptr);
  ASSERT_EQ(storage->Elements().size(), 1u);
  EXPECT_EQ(storage->Elements()[0].Name, u"Inner");
  EXPECT_EQ(storage->OpenStorage(u"S"), nullptr);
}

// Nesting deeper than the limit does not open, so walking it cannot
// exhaust the stack.
TEST(DamagedContainer, StorageNestingIsBounded) {
  std::string path;
  for (uint32_t i = 0; i < TCompoundStorage::kMaxStorageDepth + 10; ++i) path += "s/";
  auto file = TCompoundFile::OpenBuffer(CfbWriter().AddStream(path + "x", PatternBytes(5)).Build());
  ASSERT_NE(file, nullptr);
  std::unique_ptr<TCompoundStorage> storage = file->OpenStorage(u"s");
  uint32_t depth = 0;
  while (storage) {
    ++depth;
    storage = storage->OpenStorage(u"s");
  }
  EXPECT_EQ(depth, TCompoundStorage::kMaxStorageDepth);
}

// A version 4 size of terabytes with a chain of two sectors reads those two.
TEST(DamagedContainer, Version4HugeSizeReadsTheChain) {
  const std::vector<uint8_t> original = PatternBytes(5000, 2);
  CfbLayout layout;
  std::vector<uint8_t> bytes = CfbWriter()
                                   .AddStream("Workbook", original)
                                   .Build({.major_version = 4, .size_high_bits = 0x100}, &layout);
  auto file = TCompoundFile::OpenBuffer(std::move(bytes));
  ASSERT_NE(file, nullptr);
  auto stream = file->OpenStream(u"Workbook");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Size(), (uint64_t{0x100} << 32) + 5000);
  EXPECT_EQ(stream->Available(), 2u * 4096);
}

// Every truncation of a valid container opens or fails cleanly.
TEST(DamagedContainer, EveryTruncationIsHandled) {
  const std::vector<uint8_t> original = PatternBytes(5000, 4);
  const std::vector<uint8_t> bytes =
      CfbWriter().AddStream("Workbook", original).AddStream("Small", PatternBytes(300)).Build();
  for (size_t length = 0; length <= bytes.size(); length += 7) {
    const Outcome got =
        OpenAndRead(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length), original);
    EXPECT_TRUE(got.prefix) << length;
    if (length >= bytes.size() - 100) {
      EXPECT_EQ(got.bytes, original.size()) << length;
    }
  }
}

// Every byte of the header, the FAT, the directory and the mini FAT, set to
// 0, to 0xFF or with its top bit flipped: the container opens or not, and
// whatever opens reads and copies within what its chains hold.
TEST(DamagedContainer, EveryByteOfTheTablesDamaged) {
  CfbLayout layout;
  const std::vector<uint8_t> valid = CfbWriter()
                                         .AddStream("Workbook", PatternBytes(3000))
                                         .AddStream("_VBA_PROJECT_CUR/VBA/dir", PatternBytes(5000))
                                         .AddStream("_VBA_PROJECT_CUR/PROJECT", PatternBytes(90))
                                         .Build({}, &layout);
  std::vector<size_t> offsets;
  for (size_t i = 0; i < 512; ++i) offsets.push_back(i);
  for (uint32_t sector : {0u, layout.first_directory_sector, layout.first_mini_fat_sector}) {
    for (size_t i = 0; i < 512; ++i) offsets.push_back(layout.SectorOffset(sector) + i);
  }
  int opened = 0;
  for (size_t offset : offsets) {
    for (int how = 0; how < 3; ++how) {
      std::vector<uint8_t> bytes = valid;
      bytes[offset] = how == 0 ? 0x00 : how == 1 ? 0xFF : bytes[offset] ^ 0x80;
      auto file = TCompoundFile::OpenBuffer(std::move(bytes));
      if (!file) continue;
      ++opened;
      if (auto stream = file->OpenStream(u"workbook")) {
        std::vector<uint8_t> buffer(4096);
        uint64_t total = 0;
        while (uint32_t n = stream->Read(buffer.data(), 777)) total += n;
        EXPECT_EQ(total, stream->Available()) << offset;
      }
      LoadFileStorageFrom(*file, u"_VBA_PROJECT_CUR");
    }
  }
  EXPECT_GT(opened, 0);
}

}  // namespace
}  // namespace tarnwick
