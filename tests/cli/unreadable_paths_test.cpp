// Paths that name no workbook the reader can hold: a FIFO with no writer,
// a large file that is no compound document, one larger than any workbook.
// Each command ends at once with its code and the reason of the read.
#include <gtest/gtest.h>

#include <string>

#include "cli_process.h"
#include "reader/compound_file.h"
#include "support/biff_builder.h"
#include "support/special_files.h"

namespace tarnwick {
namespace {

using test::RunCli;
using test::TCliResult;

std::vector<uint8_t> SoundHead() {
  test::BiffBuilder b;
  b.Bof(test::biff::kBiff8, test::biff::kGlobals).BoundSheet(u"Sheet1").Eof();
  b.Bof(test::biff::kBiff8, test::biff::kWorksheet).Number(0, 0, 15, 1).Eof();
  return test::WorkbookFile(b);
}

TEST(CliUnreadablePaths, EndWithTheirCodeAndReason) {
  const test::TempFolder folder;
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {test::MakeFifo(folder.File("fifo.xls")), "path names no regular file"},
      {test::MakeSparseFile(folder.File("zeros.xls"), uint64_t{2} << 30, {}),
       "no compound file signature"},
      {test::MakeSparseFile(folder.File("huge.xls"), TCompoundFile::kMaxFileBytes + 1, SoundHead()),
       "file larger than any workbook the reader holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const TCliResult dump = RunCli({"dump", c.path});
    EXPECT_EQ(dump.status, 2);
    EXPECT_EQ(dump.out, "");
    EXPECT_NE(dump.err.find(std::string("code -2 (not a compound document, or the file cannot be "
                                        "read): ") +
                            c.reason),
              std::string::npos)
        << dump.err;

    // Nothing read: 2 for stats (no line) and board (the blank board), with
    // the reason too.
    const TCliResult stats = RunCli({"stats", c.path});
    EXPECT_EQ(stats.status, 2);
    EXPECT_EQ(stats.out, "");
    EXPECT_NE(stats.err.find("code -2"), std::string::npos) << stats.err;

    const TCliResult board = RunCli({"board", c.path});
    EXPECT_EQ(board.status, 2);
    EXPECT_EQ(board.out.substr(0, board.out.find('\n')),
              "Error: Could not open file or invalid # of sheets.");
    EXPECT_NE(board.err.find(c.reason), std::string::npos) << board.err;
  }
}

}  // namespace
}  // namespace tarnwick
