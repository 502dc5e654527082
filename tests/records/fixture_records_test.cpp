// Real workbooks from spreadsheet programs: each container opens, its
// workbook stream is found ("Workbook" for BIFF8, "Book" for BIFF5) and cuts
// into records from a BOF to the EOF that closes the last substream (xlwt
// pads its stream with zero bytes after that EOF).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reader/compound_file.h"
#include "reader/record_loop.h"

namespace tarnwick {
namespace {

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;

// Follows substreams the way the reader does: a globals or worksheet BOF
// opens one, an EOF closes whatever is open (other BOF types, such as
// charts, open nothing). Counts the zero padding some producers put after
// the last EOF (records of id 0 without body).
class Tracker : public IRecordGroupDispatcher {
 public:
  TReadResult DispatchGroup(uint16_t id, TXLSBlobArray& group) override {
    const TXLSBlob* body = group.Blob(0);
    if (id == 0 && !body && group.Count() == 1) {
      ++padding;
      return {};
    }
    EXPECT_EQ(padding, 0u) << "padding before record " << id;
    if (groups == 0) {
      first = id;
      version = body ? body->ReadWord(0) : 0;
    }
    ++groups;
    last = id;
    if (id == kBof && body && (body->ReadWord(2) == 5 || body->ReadWord(2) == 0x10)) state = 1;
    if (id == kEof) state = 0;
    return {};
  }
  int SubstreamState() const override { return state; }

  uint32_t groups = 0;
  uint32_t padding = 0;
  uint16_t first = 0;
  uint16_t last = 0;
  uint16_t version = 0;
  int state = 0;
};

std::vector<std::filesystem::path> Fixtures() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(TARNWICK_FIXTURES)) {
    if (entry.path().extension() == ".xls") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(FixtureRecords, EachWorkbookCutsIntoRecordsFromBofToEof) {
  const std::vector<std::filesystem::path> paths = Fixtures();
  ASSERT_FALSE(paths.empty());
  for (const std::filesystem::path& path : paths) {
    SCOPED_TRACE(path.filename().string());
    auto file = TCompoundFile::Open(path.string());
    ASSERT_NE(file, nullptr);
    bool biff5_name = false;
    auto stream = file->OpenStream(u"workbook");
    if (!stream) {
      stream = file->OpenStream(u"book");
      biff5_name = true;
    }
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Available(), stream->Size());
    Tracker tracker;
    EXPECT_EQ(ReadCodeNumber(RunRecordLoop(*stream, tracker).Code()), 1);
    EXPECT_EQ(tracker.first, kBof);
    EXPECT_EQ(tracker.last, kEof);
    EXPECT_EQ(tracker.version, biff5_name ? 0x0500 : 0x0600);
    EXPECT_GT(tracker.groups, 10u);
    EXPECT_EQ(stream->Position(), stream->Size());
  }
}

}  // namespace
}  // namespace tarnwick
