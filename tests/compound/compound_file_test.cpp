// Opening compound documents built by the test writer: both sector sizes,
// the mini stream, FATs beyond the header's slots, nested storages, stream
// names in any letter case, sequential reads in pieces of every size.
#include "reader/compound_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/cfb_writer.h"

namespace tarnwick {
namespace {

using test::CfbLayout;
using test::CfbOptions;
using test::CfbWriter;
using test::PatternBytes;

std::vector<uint8_t> ReadAll(TCompoundStream& stream, uint32_t piece = 1000) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> buffer(piece);
  while (uint32_t got = stream.Read(buffer.data(), piece)) {
    out.insert(out.end(), buffer.begin(), buffer.begin() + got);
  }
  return out;
}

std::vector<uint8_t> StreamBytes(const TCompoundStorage& storage, std::u16string_view name) {
  std::unique_ptr<TCompoundStream> stream = storage.OpenStream(name);
  EXPECT_NE(stream, nullptr);
  return stream ? ReadAll(*stream) : std::vector<uint8_t>{};
}

TEST(CompoundFile, MiniStreamWorkbookReadsBack) {
  const std::vector<uint8_t> workbook = PatternBytes(1500, 7);
  CfbLayout layout;
  auto file =
      TCompoundFile::OpenBuffer(CfbWriter().AddStream("Workbook", workbook).Build({}, &layout));
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(layout.streams.at("Workbook").mini);
  EXPECT_EQ(file->MajorVersion(), 3);
  EXPECT_EQ(file->SectorSize(), 512u);
  auto stream = file->OpenStream(u"workbook");
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->Size(), 1500u);
  EXPECT_EQ(stream->Available(), 1500u);
  EXPECT_EQ(ReadAll(*stream), workbook);
}

// Every stream of a container with small and large streams, in both
// versions, read whole in pieces of many sizes (crossing mini sectors,
// sectors and the end).
TEST(CompoundFile, SequentialReadsInPiecesOfEverySize) {
  const std::vector<uint8_t> small = PatternBytes(4095, 1);
  const std::vector<uint8_t> large = PatternBytes(70000, 2);
  const std::vector<uint8_t> exact = PatternBytes(4096 * 3, 3);
  for (uint16_t version : {3, 4}) {
    CfbOptions options;
    options.major_version = version;
    CfbLayout layout;
    auto file = TCompoundFile::OpenBuffer(CfbWriter()
                                              .AddStream("Small", small)
                                              .AddStream("Large", large)
                                              .AddStream("Exact", exact)
                                              .AddStream("Empty", {})
                                              .Build(options, &layout));
    ASSERT_NE(file, nullptr) << version;
    EXPECT_EQ(file->MajorVersion(), version);
    EXPECT_EQ(file->SectorSize(), version == 4 ? 4096u : 512u);
    EXPECT_TRUE(layout.streams.at("Small").mini);
    EXPECT_FALSE(layout.streams.at("Exact").mini);
    for (uint32_t piece : {1u, 3u, 4u, 63u, 64u, 65u, 511u, 512u, 513u, 4096u, 100000u}) {
      SCOPED_TRACE(testing::Message() << "version " << version << " piece " << piece);
      for (auto [name, expected] : {std::pair{u"Small", &small}, std::pair{u"Large", &large},
                                    std::pair{u"Exact", &exact}}) {
        auto stream = file->OpenStream(name);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(ReadAll(*stream, piece), *expected);
        EXPECT_EQ(stream->Position(), expected->size());
        uint8_t byte;
        EXPECT_EQ(stream->Read(&byte, 1), 0u);
      }
      auto empty = file->OpenStream(u"Empty");
      ASSERT_NE(empty, nullptr);
      EXPECT_EQ(ReadAll(*empty, piece), std::vector<uint8_t>{});
    }
  }
}

// A stream whose sectors lie in the file in runs of several lengths, out
// of order: reads in pieces of many sizes, and lends taking any mix of
// reads and lends, give its bytes in order; a lend never reaches past the
// run it starts in, and one shorter than asked for as least is refused.
TEST(CompoundFile, SectorsOutOfOrderReadAndLentInRuns) {
  for (uint16_t version : {3, 4}) {
    const uint32_t sector = version == 4 ? 4096 : 512;
    const uint32_t units = 24;
    const std::vector<uint8_t> data = PatternBytes(sector * units - 100, 9);
    CfbOptions options;
    options.major_version = version;
    CfbLayout layout;
    std::vector<uint8_t> bytes = CfbWriter().AddStream("Scattered", data).Build(options, &layout);
    const CfbLayout::Stream& placed = layout.streams.at("Scattered");
    ASSERT_EQ(placed.units, units);
    // Logical sector k lies at physical sector start + where[k]: runs of
    // 5, 1, 3, 7, 2, 6 sectors, the runs themselves in another order.
    const uint32_t where[units] = {10, 11, 12, 13, 14, 0,  21, 22, 23, 1,  2,  3,
                                   4,  5,  6,  7,  15, 16, 8,  9,  17, 18, 19, 20};
    std::vector<uint8_t> moved = bytes;
    for (uint32_t k = 0; k < units; ++k) {
      const uint32_t physical = placed.start + where[k];
      std::copy_n(bytes.begin() + static_cast<long>(layout.SectorOffset(placed.start + k)), sector,
                  moved.begin() + static_cast<long>(layout.SectorOffset(physical)));
      test::PutLe32(moved, layout.FatEntryOffset(physical),
                    k + 1 < units ? placed.start + where[k + 1] : test::cfb::kEndOfChain);
    }
    test::PutLe32(moved, layout.EntryOffset("Scattered") + test::cfb::kEntryStart,
                  placed.start + where[0]);
    auto file = TCompoundFile::OpenBuffer(moved);
    ASSERT_NE(file, nullptr);
    for (uint32_t piece : {1u, 100u, 512u, 513u, 4096u, 5000u, 100000u}) {
      auto stream = file->OpenStream(u"Scattered");
      EXPECT_EQ(ReadAll(*stream, piece), data) << version << " " << piece;
    }
    for (uint32_t least : {1u, 512u, 2000u, 3 * sector, 100000u}) {
      for (uint32_t count : {1u, 700u, 4096u, 20000u, 100000u}) {
        SCOPED_TRACE(testing::Message() << version << " least " << least << " count " << count);
        auto stream = file->OpenStream(u"Scattered");
        std::vector<uint8_t> out;
        uint8_t buffer[300];
        while (out.size() < data.size()) {
          const uint64_t at = stream->Position();
          uint32_t lent = 0;
          if (const uint8_t* run = stream->Lend(least, count, lent)) {
            ASSERT_GT(lent, 0u);
            ASSERT_LE(lent, count);
            // Within one run of sectors that follow each other.
            const uint32_t first = where[at / sector];
            const uint32_t last = where[(at + lent - 1) / sector];
            EXPECT_EQ(last - first, (at + lent - 1) / sector - at / sector);
            out.insert(out.end(), run, run + lent);
          } else {
            EXPECT_EQ(lent, 0u);
            EXPECT_EQ(stream->Position(), at);
            const uint32_t got = stream->Read(buffer, sizeof buffer);
            ASSERT_GT(got, 0u);
            out.insert(out.end(), buffer, buffer + got);
          }
        }
        EXPECT_EQ(out, data);
        uint32_t lent = 1;
        EXPECT_EQ(stream->Lend(1, 10, lent), nullptr);
        EXPECT_EQ(lent, 0u);
      }
    }
  }
}

// More than 109 FAT sectors: the last sectors of the stream are mapped by
// FAT sectors that only the DIFAT sector names.
TEST(CompoundFile, FatBeyondTheHeaderSlotsThroughDifatSectors) {
  const std::vector<uint8_t> workbook = PatternBytes(8'000'000, 5);
  CfbLayout layout;
  auto file =
      TCompoundFile::OpenBuffer(CfbWriter().AddStream("Workbook", workbook).Build({}, &layout));
  ASSERT_NE(file, nullptr);
  EXPECT_GT(layout.fat_sector_count, 109u);
  EXPECT_EQ(layout.difat_sectors.size(), 1u);
  EXPECT_EQ(StreamBytes(*file, u"Workbook"), workbook);
}

// Producers differ: more FAT sectors (and DIFAT sectors) than needed, free
// sectors after the last stream, garbage in the high half of version 3
// sizes, a last sector not padded to its full size.
TEST(CompoundFile, LenientWhereProducersDiffer) {
  const std::vector<uint8_t> workbook = PatternBytes(5000, 9);
  struct Case {
    const char* name;
    CfbOptions options;
    size_t cut_tail;  // bytes removed from the end of the file
  };
  const Case cases[] = {
      {"extra FAT and DIFAT sectors", {.extra_fat_sectors = 300}, 0},
      {"trailing free sectors", {.trailing_free_sectors = 5}, 0},
      {"version 3 size high bits", {.size_high_bits = 0xDEADBEEF}, 0},
      {"last sector unpadded", {}, 512 - (5000 - 9 * 512)},
      {"version 4 last sector unpadded", {.major_version = 4}, 4096 - (5000 - 4096)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CfbLayout layout;
    std::vector<uint8_t> bytes =
        CfbWriter().AddStream("Workbook", workbook).Build(c.options, &layout);
    bytes.resize(bytes.size() - c.cut_tail);
    auto file = TCompoundFile::OpenBuffer(std::move(bytes));
    ASSERT_NE(file, nullptr);
    auto stream = file->OpenStream(u"Workbook");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Size(), 5000u);
    EXPECT_EQ(ReadAll(*stream), workbook);
  }
}

TEST(CompoundFile, StreamNamesFoundInAnyLetterCase) {
  struct Case {
    std::vector<std::string> streams;  // each holds its own name as bytes
    std::string opened;                // what "workbook" then "book" finds; "" none
  };
  const Case cases[] = {
      {{"Workbook"}, "Workbook"},
      {{"WORKBOOK"}, "WORKBOOK"},
      {{"workBook"}, "workBook"},
      {{"Book"}, "Book"},
      {{"BOOK"}, "BOOK"},
      {{"Book", "Workbook"}, "Workbook"},
      {{"Workbook", "Book"}, "Workbook"},
      {{"Books", "Work book"}, ""},
      {{"Ctls"}, ""},
  };
  for (const Case& c : cases) {
    CfbWriter writer;
    for (const std::string& name : c.streams) {
      writer.AddStream(name, std::vector<uint8_t>(name.begin(), name.end()));
    }
    auto file = TCompoundFile::OpenBuffer(writer.Build());
    ASSERT_NE(file, nullptr);
    auto stream = file->OpenStream(u"workbook");
    if (!stream) stream = file->OpenStream(u"book");
    const std::vector<uint8_t> got = stream ? ReadAll(*stream) : std::vector<uint8_t>{};
    EXPECT_EQ(std::string(got.begin(), got.end()), c.opened) << c.streams[0];
  }
}

TEST(CompoundFile, StorageNamesFoundWithoutRegardToCaseButNotAsStreams) {
  auto file = TCompoundFile::OpenBuffer(
      CfbWriter().AddStream("_VBA_PROJECT_CUR/PROJECT", PatternBytes(10)).Build());
  ASSERT_NE(file, nullptr);
  EXPECT_NE(file->OpenStorage(u"_vba_project_cur"), nullptr);
  EXPECT_EQ(file->OpenStream(u"_VBA_PROJECT_CUR"), nullptr);
  EXPECT_EQ(file->OpenStorage(u"_VBA_PROJECT"), nullptr);
  auto storage = file->OpenStorage(u"_VBA_PROJECT_CUR");
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(storage->OpenStorage(u"PROJECT"), nullptr);
  EXPECT_EQ(StreamBytes(*storage, u"project"), PatternBytes(10));
}

// Elements come in the container's order, an in-order walk of the sibling
// tree: by name length, then by upper-cased name.
TEST(CompoundFile, ElementsInContainerOrderWithNestedStorages) {
  CfbWriter writer;
  writer.AddStream("Workbook", PatternBytes(100))
      .AddStream("\x05SummaryInformation", PatternBytes(200))
      .AddStream("_VBA_PROJECT_CUR/PROJECT", PatternBytes(300, 1))
      .AddStream("_VBA_PROJECT_CUR/PROJECTwm", PatternBytes(40, 2))
      .AddStream("_VBA_PROJECT_CUR/VBA/dir", PatternBytes(500, 3))
      .AddStream("_VBA_PROJECT_CUR/VBA/Module1", PatternBytes(6000, 4))
      .AddStream("_VBA_PROJECT_CUR/VBA/_VBA_PROJECT", PatternBytes(7, 5))
      .AddStorage("_VBA_PROJECT_CUR/Empty")
      .AddStream("Ctls", PatternBytes(1));
  for (uint16_t version : {3, 4}) {
    auto file = TCompoundFile::OpenBuffer(writer.Build({.major_version = version}));
    ASSERT_NE(file, nullptr);
    auto names = [](const std::vector<TCompoundElement>& elements) {
      std::vector<std::u16string> out;
      for (const TCompoundElement& e : elements) out.push_back(e.Name);
      return out;
    };
    const std::vector<TCompoundElement> root = file->Elements();
    EXPECT_EQ(names(root), (std::vector<std::u16string>{u"Ctls", u"Workbook", u"_VBA_PROJECT_CUR",
                                                        u"\x05SummaryInformation"}));
    ASSERT_EQ(root.size(), 4u);
    EXPECT_EQ(root[1].Type, kCompoundStream);
    EXPECT_EQ(root[1].Size, 100u);
    EXPECT_EQ(root[2].Type, kCompoundStorage);

    auto project = file->OpenStorage(u"_VBA_PROJECT_CUR");
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(names(project->Elements()),
              (std::vector<std::u16string>{u"VBA", u"Empty", u"PROJECT", u"PROJECTwm"}));
    auto vba = project->OpenStorage(u"VBA");
    ASSERT_NE(vba, nullptr);
    const std::vector<TCompoundElement> modules = vba->Elements();
    EXPECT_EQ(names(modules), (std::vector<std::u16string>{u"dir", u"Module1", u"_VBA_PROJECT"}));
    EXPECT_EQ(modules[1].Size, 6000u);
    EXPECT_EQ(StreamBytes(*vba, u"Module1"), PatternBytes(6000, 4));
    EXPECT_EQ(StreamBytes(*vba, u"dir"), PatternBytes(500, 3));
    EXPECT_TRUE(project->OpenStorage(u"Empty")->Elements().empty());
  }
}

// Handles share the file's image, so they outlive the file object.
TEST(CompoundFile, HandlesOutliveTheFile) {
  auto file =
      TCompoundFile::OpenBuffer(CfbWriter().AddStream("S/Workbook", PatternBytes(5000)).Build());
  ASSERT_NE(file, nullptr);
  auto storage = file->OpenStorage(u"S");
  ASSERT_NE(storage, nullptr);
  auto stream = storage->OpenStream(u"Workbook");
  file.reset();
  storage.reset();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(ReadAll(*stream), PatternBytes(5000));
}

TEST(CompoundFile, OpensFromDiskAndRefusesWhatIsNoFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("h3-compound-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path path = dir / "book.xls";
  const std::vector<uint8_t> bytes = CfbWriter().AddStream("Book", PatternBytes(20000)).Build();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  auto file = TCompoundFile::Open(path.string());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(StreamBytes(*file, u"book"), PatternBytes(20000));
  EXPECT_EQ(TCompoundFile::Open((dir / "missing.xls").string()), nullptr);
  EXPECT_EQ(TCompoundFile::Open(dir.string()), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tarnwick
