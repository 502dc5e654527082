// The poll step on real workbooks from the fixture producers and on a few
// hand-built ones: whole boards compared slot by slot, the status texts, and
// the table left alone when a file gives no sheet.
#include "app/workbook_poll.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/board_message.h"
#include "app/fake_poller_view.h"
#include "base/host_conversions.h"
#include "support/biff_builder.h"
#include "support/fixtures.h"

namespace tarnwick {
namespace {

using Row = std::array<std::string, 16>;

struct Board {
  Row row2;
  Row row3;
};

Board Slots(const TCellSnapshot& snapshot) {
  Board board;
  for (int i = 1; i <= 16; ++i) {
    board.row2[i - 1] = std::string(snapshot.Entry(i).first.Text());
    board.row3[i - 1] = std::string(snapshot.Entry(i).second.Text());
  }
  return board;
}

// A row of blanks with the given slots at its start.
Row Starting(std::vector<std::string> first) {
  Row row;
  row.fill(" ");
  for (size_t i = 0; i < first.size(); ++i) row[i] = first[i];
  return row;
}

void ExpectBoard(const TCellSnapshot& snapshot, const Board& expected) {
  const Board actual = Slots(snapshot);
  for (size_t i = 0; i < 16; ++i) {
    const char column = static_cast<char>('A' + i);
    EXPECT_EQ(actual.row2[i], expected.row2[i]) << column << "2";
    EXPECT_EQ(actual.row3[i], expected.row3[i]) << column << "3";
  }
}

class WorkbookPollTest : public testing::Test {
 protected:
  void SetUp() override { SetHostSettings(DefaultHostSettings()); }
  void TearDown() override { SetHostSettings(DefaultHostSettings()); }

  // Polls the file into snapshot_ and returns the last activity text.
  std::string Poll(const std::string& path) {
    view_.fileNameText = path;
    PollWorkbook(view_, snapshot_);
    return view_.panels[kActivityPanel];
  }

  test::TFakePollerView view_;
  TCellSnapshot snapshot_;
};

// The board cells every board fixture holds, under the default host
// settings; K2 differs by producer (an empty text kept or not). L3 holds
// =LEN(I2).
Board BoardFixture(const std::string& k2) {
  return {{"12.", "123", "0.1", "-7", "0.0", "1E-", "1E2", "0.3", "Hel", "AB", k2, " ", "Tru",
           "3/1", "3/1", "0.3"},
          {"124", "124", "25.", "AB", "3/1", "Fal", "1:4", "=A2", "0", " ", "Hel", "5", "7", "Big",
           "", "3.1"}};
}

TEST_F(WorkbookPollTest, FixtureWorkbooksGiveTheirBoards) {
  struct Case {
    const char* fixture;
    Board board;
  };
  const Case cases[] = {
      {"lo_board.xls", BoardFixture(" ")},
      {"xlwt_board.xls", BoardFixture(" ")},
      {"gnumeric_biff8_board.xls", BoardFixture("")},
      {"gnumeric_biff5_board.xls", BoardFixture("")},
      {"lo_empty_first_sheet.xls", {Starting({}), Starting({})}},
      {"xlwt_empty_first_sheet.xls", {Starting({}), Starting({})}},
      {"gnumeric_chart_sheet_first.xls", {Starting({"12.", "3"}), Starting({"Hel", "6"})}},
      {"gnumeric_biff5_chart_sheet_first.xls", {Starting({"12.", "3"}), Starting({"Hel", "6"})}},
      {"lo_date1904.xls", {Starting({"3/1", "439"}), Starting({"3/1"})}},
      {"lo_shared_formulas.xls",
       {{"2", "4", "6", "8", "10", "12", "14", "16", "18", "20", "22", "24", "26", "28", "30",
         "32"},
        {"4", "8", "12", "16", "20", "24", "28", "32", "36", "40", "44", "48", "52", "56", "60",
         "64"}}},
      {"lo_merged.xls",
       {Starting({"Mer", " ", " ", "4"}), Starting({" ", " ", " ", " ", "42", " ", "aft"})}},
      {"lo_embedded_chart.xls",
       {Starting({"20", "21", "22", "23"}), Starting({"30", "31", "32", "33"})}},
      // The merged area A2:B2 stands after the chart and is read: B2 is
      // covered, though the file keeps a number there.
      {"gnumeric_embedded_chart.xls",
       {Starting({"20", " ", "22", "23"}), Starting({"30", "31", "32", "33"})}},
      {"lo_structure_protected.xls", {Starting({"Hel", "12.", "25"}), Starting({"3/1"})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    TCellSnapshot fresh;
    snapshot_ = fresh;
    EXPECT_EQ(Poll(test::FixturePath(c.fixture)), "Poll Complete.");
    ExpectBoard(snapshot_, c.board);
  }
}

TEST_F(WorkbookPollTest, ReportsItsStepsAndPumpsOnce) {
  Poll(test::FixturePath("lo_board.xls"));
  EXPECT_EQ(view_.log, (std::vector<std::string>{"panel1 Polling workbook...", "pump",
                                                 "panel1 Poll Complete."}));
}

TEST_F(WorkbookPollTest, AnEmptyFirstSheetSendsBlankFields) {
  Poll(test::FixturePath("lo_empty_first_sheet.xls"));
  const std::string message = BuildBoardMessage(snapshot_);
  const std::string blanks(64, ' ');
  EXPECT_EQ(message,
            std::string("\x02") + "01" + blanks + "\x03" + "\x02" + "02" + blanks + "\x03");
}

TEST_F(WorkbookPollTest, DayMonthYearHostWithDecimalComma) {
  THostSettings settings = DefaultHostSettings();
  settings.DecimalSeparator = ',';
  settings.ShortDatePattern = "dd.MM.yyyy";
  settings.TimePattern = "HH:mm:ss";
  SetHostSettings(settings);

  EXPECT_EQ(Poll(test::FixturePath("lo_board.xls")), "Poll Complete.");
  ExpectBoard(snapshot_, {{"12,", "123", "0,1", "-7", "0,0", "1E-", "1E2", "0,3", "Hel", "AB", " ",
                           " ", "Tru", "15.", "15.", "0,3"},
                          {"124", "124", "25,", "AB", "16.", "Fal", "13:", "=A2", "0", " ", "Hel",
                           "5", "7", "Big", "", "3,1"}});

  EXPECT_EQ(Poll(test::FixturePath("lo_date1904.xls")), "Poll Complete.");
  ExpectBoard(snapshot_, {Starting({"15.", "439"}), Starting({"16."})});
}

// A file that gives no sheet changes nothing in the table: neither the
// blank table of start-up nor one a previous poll filled.
TEST_F(WorkbookPollTest, NoSheetLeavesTheTableAsItWas) {
  const std::string error = "Error: Could not open file or invalid # of sheets.";
  const std::filesystem::path missing =
      std::filesystem::path(testing::TempDir()) / "tarnwick_no_such_workbook.xls";
  struct Case {
    const char* what;
    std::string path;
  };
  const Case cases[] = {
      {"empty file name", ""},
      {"missing file", missing.string()},
      {"not a compound document", test::FixturePath("lo_board.txt")},
      {"encrypted with a real password", test::FixturePath("lo_password_secret.xls")},
      {"a folder", test::FixturePath("")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCellSnapshot blank;
    snapshot_ = blank;
    EXPECT_EQ(Poll(c.path), error);
    EXPECT_EQ(BuildBoardMessage(snapshot_), BuildBoardMessage(blank));

    Poll(test::FixturePath("lo_board.xls"));
    const std::string filled = BuildBoardMessage(snapshot_);
    EXPECT_EQ(Poll(c.path), error);
    EXPECT_EQ(BuildBoardMessage(snapshot_), filled);
  }
}

// What a poll tells beside the table: how far it got and why, the sheet it
// read (a hidden first sheet is read, and known to be hidden) and how many
// of the 32 cells gave a text.
TEST_F(WorkbookPollTest, OutcomeTellsHowFarTheReadGot) {
  struct Case {
    const char* fixture;
    TPollResult result;
    const char* reason;
    const char* sheet;
    int cells;
  };
  const Case cases[] = {
      {"lo_board.xls", TPollResult::Complete, "", "Board", 29},
      {"gnumeric_chart_sheet_first.xls", TPollResult::Complete, "", "Data", 4},
      {"lo_empty_first_sheet.xls", TPollResult::Complete, "", "Empty", 0},
      {"xlwt_hidden_first_sheet.xls", TPollResult::Complete, "", "Secret", 2},
      {"no_such_workbook.xls", TPollResult::Failed,
       "code -2 (not a compound document, or the file cannot be read): file cannot be opened", "",
       0},
      {"lo_password_secret.xls", TPollResult::Failed,
       "code -4 (encrypted with a password other than the default one): FILEPASS method or "
       "password the default password does not open",
       "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    view_.fileNameText = test::FixturePath(c.fixture);
    const TPollOutcome outcome = PollWorkbook(view_, snapshot_);
    EXPECT_EQ(outcome.result, c.result);
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_EQ(outcome.sheet, c.sheet);
    EXPECT_EQ(outcome.cellsWithValue, c.cells);
    EXPECT_EQ(outcome.statusText, view_.panels[kActivityPanel]);
    EXPECT_EQ(outcome.sheetHidden, std::string(c.sheet) == "Secret");
  }
}

// Every slot is rewritten on each poll that finds a sheet: a slot whose cell
// is gone becomes a blank.
TEST_F(WorkbookPollTest, EveryPollRewritesEverySlot) {
  Poll(test::FixturePath("lo_board.xls"));
  Poll(test::FixturePath("gnumeric_chart_sheet_first.xls"));
  ExpectBoard(snapshot_, {Starting({"12.", "3"}), Starting({"Hel", "6"})});
}

// A read that stops inside the worksheet keeps what it read: the poll
// says it is partial and takes those cells, blanks for the rest.
TEST_F(WorkbookPollTest, PartlyReadWorkbookShowsWhatWasRead) {
  test::BiffBuilder book;
  book.Bof(test::biff::kBiff8, test::biff::kGlobals).BoundSheet(u"Cut").Eof();
  book.Bof(test::biff::kBiff8, test::biff::kWorksheet)
      .Number(1, 0, 0, 12.5)
      .Label(1, 1, 0, u"Hello")
      .Number(2, 2, 0, 7);
  const std::vector<uint8_t> bytes = test::WorkbookFile(book);
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "tarnwick_cut.xls";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  EXPECT_EQ(Poll(path.string()), "Poll Partial: file read only in part.");
  ExpectBoard(snapshot_, {Starting({"12.", "Hel"}), Starting({" ", " ", "7"})});
  view_.fileNameText = path.string();
  const TPollOutcome outcome = PollWorkbook(view_, snapshot_);
  EXPECT_EQ(outcome.result, TPollResult::Partial);
  EXPECT_EQ(outcome.reason,
            "code 100 (the workbook stream ends inside a substream): workbook stream ends inside "
            "a substream");
  EXPECT_EQ(outcome.sheet, "Cut");
  EXPECT_EQ(outcome.cellsWithValue, 3);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace tarnwick
