// Compound documents whose tables loop or point outside the file: the read
// must end, with the result the bytes that can still be reached give.
#include <gtest/gtest.h>

#include "hostile_support.h"
#include "support/cfb_writer.h"

namespace tarnwick::test {
namespace {

// A workbook stream of about 20 KB (so it lives in regular sectors): one
// sheet with a thousand numbers.
std::vector<uint8_t> LargeStream() {
  return SheetsStream({u"Sheet1"}, 1,
                      [](BiffBuilder& b, int) {
                        for (uint16_t row = 0; row < 1000; ++row) b.Number(row, 0, 15, row);
                      })
      .Bytes();
}

// A workbook stream below 4096 bytes, kept in the mini stream.
std::vector<uint8_t> SmallStream() {
  return SheetsStream({u"Sheet1"}, 1,
                      [](BiffBuilder& b, int) {
                        for (uint16_t row = 0; row < 100; ++row) b.Number(row, 0, 15, row);
                      })
      .Bytes();
}

struct Damage {
  const char* name;
  bool small;  // the workbook stream in the mini stream
  // Damages the file; returns how many bytes of the stream stay reachable.
  std::function<size_t(std::vector<uint8_t>&, const CfbLayout&, size_t)> apply;
};

const Damage kDamages[] = {
    {"FatChainLoopsBackToItsStart", false,
     [](std::vector<uint8_t>& file, const CfbLayout& layout, size_t) {
       const CfbLayout::Stream& s = layout.streams.at("Workbook");
       PutLe32(file, layout.FatEntryOffset(s.start + 4), s.start);
       return size_t{5} * layout.sector_size;
     }},
    {"FatChainPointsToItself", false,
     [](std::vector<uint8_t>& file, const CfbLayout& layout, size_t) {
       const CfbLayout::Stream& s = layout.streams.at("Workbook");
       PutLe32(file, layout.FatEntryOffset(s.start + 2), s.start + 2);
       return size_t{3} * layout.sector_size;
     }},
    {"FatChainLeavesTheFile", false,
     [](std::vector<uint8_t>& file, const CfbLayout& layout, size_t) {
       const CfbLayout::Stream& s = layout.streams.at("Workbook");
       PutLe32(file, layout.FatEntryOffset(s.start + 1), 0x00FFFFFF);
       return size_t{2} * layout.sector_size;
     }},
    {"MiniFatChainLoops", true,
     [](std::vector<uint8_t>& file, const CfbLayout& layout, size_t) {
       const CfbLayout::Stream& s = layout.streams.at("Workbook");
       PutLe32(file, layout.MiniFatEntryOffset(s.start + 7), s.start + 3);
       return size_t{8} * 64;
     }},
    {"DirectoryChainLoops", false,
     [](std::vector<uint8_t>& file, const CfbLayout& layout, size_t size) {
       PutLe32(file, layout.FatEntryOffset(layout.first_directory_sector),
               layout.first_directory_sector);
       return size;
     }},
    {"DirectoryTreeLoops", false,
     [](std::vector<uint8_t>& file, const CfbLayout& layout, size_t size) {
       const uint32_t entry = layout.EntryIndex("Workbook");
       PutLe32(file, layout.EntryOffset(entry) + cfb::kEntryLeft, entry);
       PutLe32(file, layout.EntryOffset(entry) + cfb::kEntryRight, 0);
       PutLe32(file, layout.EntryOffset(0) + cfb::kEntryLeft, 0);
       return size;
     }},
    {"RootChildIsTheRoot", false,
     [](std::vector<uint8_t>& file, const CfbLayout& layout, size_t) {
       PutLe32(file, layout.EntryOffset(0) + cfb::kEntryChild, 0);
       return size_t{0};
     }},
    {"DifatChainLoops", false,
     [](std::vector<uint8_t>& file, const CfbLayout& layout, size_t size) {
       const uint32_t difat = layout.difat_sectors.at(0);
       PutLe32(file, layout.SectorOffset(difat) + layout.sector_size - 4, difat);
       return size;
     }},
};

class LoopingContainer : public ::testing::TestWithParam<Damage> {};

// The stream is read as far as its chain reaches: whole, it reads with 1;
// cut, with the result of a stream cut there; not reachable at all, -3.
TEST_P(LoopingContainer, ReadEndsWithWhatTheReachableBytesGive) {
  const Damage& damage = GetParam();
  const std::vector<uint8_t> stream = damage.small ? SmallStream() : LargeStream();
  CfbWriter writer;
  writer.AddStream("Workbook", stream);
  CfbOptions options;
  options.extra_fat_sectors = 120;  // a DIFAT sector beyond the header's slots
  CfbLayout layout;
  std::vector<uint8_t> file = writer.Build(options, &layout);
  const size_t reachable = std::min(damage.apply(file, layout, stream.size()), stream.size());
  ReadOutcome outcome = ReadWorkbookBytes(file);
  if (reachable == 0) {
    EXPECT_EQ(outcome.result, -3);
  } else {
    EXPECT_EQ(outcome.result, CutResult(stream, reachable)) << "reachable " << reachable;
  }
  if (reachable == stream.size()) {
    EXPECT_EQ(CellText(*outcome.book, 1, 100, 1), "n:99");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopingContainer, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
