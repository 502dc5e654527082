// Workbook files cut short, as a copy interrupted or a file still being
// saved leaves them: the workbook stream of real fixtures cut at every
// record boundary, inside every record header and inside every record body,
// and whole files cut at every sector.
#include <gtest/gtest.h>

#include "hostile_support.h"
#include "support/biff_builder.h"
#include "support/cfb_writer.h"

namespace tarnwick::test {
namespace {

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;

const char* const kFixtures[] = {"lo_board.xls", "xlwt_board.xls", "gnumeric_biff8_board.xls",
                                 "gnumeric_biff5_board.xls", "lo_sst_continue.xls"};

// Each cut reads the stream up to it again: for the long string table of
// lo_sst_continue.xls, the cuts up to the first worksheet records suffice.
constexpr size_t kMaxCutRecords = 300;

// The stream cut to length bytes, in a container of its own.
std::vector<uint8_t> Cut(const std::vector<uint8_t>& stream, size_t length) {
  CfbWriter writer;
  writer.AddStream("Workbook", std::vector<uint8_t>(stream.begin(), stream.begin() + length));
  return writer.Build();
}

class TruncatedStream : public ::testing::TestWithParam<const char*> {};

// Cut right after record k: 1 when every substream opened so far has been
// closed by its EOF, else 100. Cut 1 to 3 bytes into a header: the same, a
// partial header counting as the end. Cut inside a body: -1. Whatever the
// cut, the read keeps what came before it: once the first worksheet is
// closed, the poll's cells are those of the whole file.
TEST_P(TruncatedStream, EveryCutGivesItsResultAndKeepsWhatCameBefore) {
  const std::vector<uint8_t> file = FixtureBytes(GetParam());
  const std::vector<uint8_t> stream = WorkbookStreamOf(file);
  ASSERT_FALSE(stream.empty());
  ReadOutcome whole = ReadWorkbookBytes(file);
  ASSERT_EQ(whole.result, 1);
  const std::vector<std::string> fullGrid = PollGrid(*whole.book);

  const std::vector<RecordAt> records = RecordsOf(stream);
  int depth = 0;           // substreams open after the record
  int worksheetsDone = 0;  // worksheet substreams closed so far
  int openType = 0;
  for (const RecordAt& record : records) {
    if (&record - records.data() >= static_cast<std::ptrdiff_t>(kMaxCutRecords)) break;
    const size_t end = record.offset + 4 + record.length;
    if (record.id == kBof && record.length > 4) {
      ++depth;
      if (depth == 1) openType = stream[record.offset + 6] | stream[record.offset + 7] << 8;
    } else if (record.id == kEof && depth > 0) {
      if (--depth == 0 && openType == 0x10) ++worksheetsDone;
    }
    const int atBoundary = depth == 0 ? 1 : 100;
    SCOPED_TRACE("record at " + std::to_string(record.offset));

    ReadOutcome cut = ReadWorkbookBytes(Cut(stream, end));
    EXPECT_EQ(cut.result, atBoundary);
    if (worksheetsDone >= 1) {
      EXPECT_EQ(PollGrid(*cut.book), fullGrid);
    }
    if (end + 4 > stream.size()) continue;

    for (size_t partial = 1; partial < 4; ++partial) {
      EXPECT_EQ(ReadWorkbookBytes(Cut(stream, end + partial)).result, atBoundary);
    }
    const size_t nextLength = stream[end + 2] | stream[end + 3] << 8;
    if (nextLength > 0) {
      EXPECT_EQ(ReadWorkbookBytes(Cut(stream, end + 4 + nextLength / 2)).result, -1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TruncatedStream, ::testing::ValuesIn(kFixtures));

// The file itself cut at every sector: less than a header is no compound
// document (-2); beyond it the container opens as far as its tables reach,
// and the read ends with one of its result codes, never with harm.
TEST(TruncatedFile, EverySectorCutEndsInAResultCode) {
  for (const char* name : kFixtures) {
    const std::vector<uint8_t> file = FixtureBytes(name);
    for (size_t length = 0; length < file.size(); length += 512) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(length));
      const std::vector<uint8_t> cut(file.begin(), file.begin() + length);
      ReadOutcome outcome = ReadWorkbookBytes(cut);
      if (length < 512) {
        EXPECT_EQ(outcome.result, -2);
      } else {
        EXPECT_TRUE(outcome.result == 1 || outcome.result == -1 || outcome.result == -2 ||
                    outcome.result == -3 || outcome.result == 100)
            << outcome.result;
      }
      PollGrid(*outcome.book);
    }
  }
}

}  // namespace
}  // namespace tarnwick::test
