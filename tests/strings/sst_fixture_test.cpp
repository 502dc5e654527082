// The shared strings of a real workbook: lo_sst_continue.xls, written by
// LibreOffice, holds 900 texts (8-bit Latin, UTF-16 Greek and CJK) in an SST
// cut into four records, three strings cut by the CONTINUE boundaries. Read
// from the compound file through the record loop, every text must decode.
#include <gtest/gtest.h>

#include <string>

#include "reader/compound_file.h"
#include "reader/record_loop.h"
#include "reader/sst_reader.h"
#include "support/fixtures.h"

namespace tarnwick {
namespace {

constexpr uint16_t kSst = 252;
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;

// Decodes the SST group of the stream and counts the bodies it came in.
class SstCollector : public IRecordGroupDispatcher {
 public:
  TReadResult DispatchGroup(uint16_t id, TXLSBlobArray& group) override {
    if (id == kBof) ++depth_;
    if (id == kEof && depth_ > 0) --depth_;
    if (id == kSst) {
      ++sstGroups;
      while (group.Blob(bodies)) ++bodies;
      EXPECT_EQ(ReadSST(group, strings, completed, announced), 1);
    }
    return {};
  }
  int SubstreamState() const override { return depth_; }

  TXLSSharedStrings strings;
  uint32_t completed = 0;
  uint32_t announced = 0;
  int sstGroups = 0;
  uint32_t bodies = 0;

 private:
  int depth_ = 0;
};

std::u16string Digits(int i) {
  std::u16string out;
  for (int div = 1000; div > 0; div /= 10) out += static_cast<char16_t>(u'0' + i / div % 10);
  return out;
}

// Text i as the fixture's maker wrote it (listed in lo_sst_continue.txt).
std::u16string TextOf(int i) {
  switch (i % 3) {
    case 0:
      return u"Latin text number " + Digits(i);
    case 1:
      return u"Ελληνικά " + Digits(i) + u" αβγ";
    default:
      return u"漢字テスト " + Digits(i) + u" 文字列";
  }
}

TEST(ReadSSTFixture, LibreOfficeTableWithContinues) {
  std::unique_ptr<TCompoundFile> file =
      TCompoundFile::Open(test::FixturePath("lo_sst_continue.xls"));
  ASSERT_TRUE(file);
  std::unique_ptr<TCompoundStream> stream = file->OpenStream(u"Workbook");
  ASSERT_TRUE(stream);
  SstCollector collector;
  EXPECT_EQ(ReadCodeNumber(RunRecordLoop(*stream, collector).Code()), 1);
  ASSERT_EQ(collector.sstGroups, 1);
  EXPECT_EQ(collector.bodies, 4u);
  EXPECT_EQ(collector.announced, 900u);
  EXPECT_EQ(collector.completed, 900u);
  for (int i = 0; i < 900; ++i) {
    ASSERT_EQ(collector.strings.Item(static_cast<uint32_t>(i + 1)), TextOf(i)) << i;
  }
  EXPECT_EQ(collector.strings.Item(901), u"");
}

}  // namespace
}  // namespace tarnwick
