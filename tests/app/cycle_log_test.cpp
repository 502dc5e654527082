// The cycle log: the line of a good cycle, a failed poll, a partial poll and
// a failed send, the local time with its offset, and the rotation at the
// size bound.
#include "app/cycle_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "app/board_message.h"
#include "app/cycle_record.h"

namespace tarnwick {
namespace {

// Sets the time zone for the test's life and puts the old one back.
class TTimeZone {
 public:
  // The old value is copied into a string before setenv runs, since the pointer getenv returns may
  // not survive the change. When TZ was not set at all, old_ stays empty, which the destructor
  // tells apart from TZ set to an empty text.
  explicit TTimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // The C library caches the zone rules, and localtime_r need not read TZ again, so each change
    // of the variable is followed by tzset, here and in the destructor.
    tzset();
  }
  ~TTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      // Setting TZ to an empty text instead would not restore the system's default zone, so a
      // variable that was absent is removed again.
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// 2027-01-15T08:00:00Z.
const std::chrono::system_clock::time_point kStart =
    std::chrono::system_clock::from_time_t(1800000000);

// Each cell exercises one way of printing: plain text, the quote and backslash that need escaping
// inside a quoted field, and a control byte. Entries 1 and 2 open row1 through first; entry 16
// closes row2 through second.
TCellSnapshot Sample() {
  TCellSnapshot snapshot;
  snapshot.Entry(1).first.Assign("12.");
  snapshot.Entry(2).first.Assign("A\"\\");
  snapshot.Entry(16).second.Assign("\x03");
  return snapshot;
}

// POSIX zone texts count the offset westwards, so the signs turn round: "XYZ-2" lies two hours
// east and 08:00 becomes 10:00+02:00, while "ABC+5:30" gives 02:30-05:30.
TEST(CycleLogTest, LocalTimeCarriesTheZonesOffset) {
  struct Case {
    const char* zone;
    const char* text;
  };
  const Case cases[] = {{"UTC0", "2027-01-15T08:00:00+00:00"},
                        {"XYZ-2", "2027-01-15T10:00:00+02:00"},
                        {"ABC+5:30", "2027-01-15T02:30:00-05:30"}};
  for (const Case& c : cases) {
    const TTimeZone zone(c.zone);
    EXPECT_EQ(LocalTimeText(kStart), c.text) << c.zone;
  }
}

TEST(CycleLogTest, LinesOfGoodAndFailedCycles) {
  const TTimeZone zone("UTC0");
  // Sixteen cells a row, each padded to four characters before escaping: the three characters A,
  // quote and backslash get one blank, then grow by two backslashes. The byte 0x03 counts as one
  // character but prints as ^C, hence three blanks after it.
  const std::string rows =
      " row1=\"|12. |A\\\"\\\\ |    |    |    |    |    |    |    |    |    |    |    |    |    |  "
      "  "
      "|\" row2=\"|    |    |    |    |    |    |    |    |    |    |    |    |    |    |    "
      "|^C   |\"";
  const TSendOutcome sent{true, "127.0.0.1", ""};
  const TSendOutcome refused{false, "127.0.0.1", "connect 127.0.0.1 port 23: connection refused"};
  // The last member, the text for the activity panel, appears in neither the log line nor the
  // detail text; the reason is what the log carries.
  const TPollOutcome complete{TPollResult::Complete, "", "Board", 28, "Poll Complete."};
  const TPollOutcome failed{TPollResult::Failed,
                            "code -2 (not a compound document, or the file cannot be read)", "", 0,
                            "Error: Could not open file or invalid # of sheets."};
  const TPollOutcome partial{TPollResult::Partial,
                             "code 100 (the workbook stream ends inside a substream)", "Cut", 3,
                             "Poll Partial: file read only in part."};
  struct Case {
    const char* what;
    TCycleTrigger trigger;
    TPollOutcome poll;
    TSendOutcome send;
    std::string line;
    std::string detail;
  };
  // A complete poll has no reason field, and a sent message has none either. For a failed poll the
  // line still prints an empty sheet and 0/32, while the detail text leaves both out.
  const Case cases[] = {
      {"good cycle", TCycleTrigger::Timer, complete, sent,
       "2027-01-15T08:00:00+00:00 trigger=timer poll=complete sheet=\"Board\" cells=28/32 "
       "poll_ms=4" +
           rows + " send=ok to=\"127.0.0.1\" send_ms=2",
       "Poll: complete, sheet \"Board\", 28 of 32 cells with a value\nSend: sent to 127.0.0.1"},
      {"failed poll", TCycleTrigger::Button, failed, sent,
       "2027-01-15T08:00:00+00:00 trigger=button poll=failed reason=\"code -2 (not a compound "
       "document, or the file cannot be read)\" sheet=\"\" cells=0/32 poll_ms=4" +
           rows + " send=ok to=\"127.0.0.1\" send_ms=2",
       "Poll: failed: code -2 (not a compound document, or the file cannot be read)\nSend: sent "
       "to 127.0.0.1"},
      {"partial poll", TCycleTrigger::Start, partial, sent,
       "2027-01-15T08:00:00+00:00 trigger=start poll=partial reason=\"code 100 (the workbook "
       "stream ends inside a substream)\" sheet=\"Cut\" cells=3/32 poll_ms=4" +
           rows + " send=ok to=\"127.0.0.1\" send_ms=2",
       "Poll: partial: code 100 (the workbook stream ends inside a substream); sheet \"Cut\", 3 "
       "of 32 cells with a value\nSend: sent to 127.0.0.1"},
      {"failed send", TCycleTrigger::Timer, complete, refused,
       "2027-01-15T08:00:00+00:00 trigger=timer poll=complete sheet=\"Board\" cells=28/32 "
       "poll_ms=4" +
           rows +
           " send=failed to=\"127.0.0.1\" reason=\"connect 127.0.0.1 port 23: connection "
           "refused\" send_ms=2",
       "Poll: complete, sheet \"Board\", 28 of 32 cells with a value\nSend: failed: connect "
       "127.0.0.1 port 23: connection refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TCycleRecord record;
    record.started = kStart;
    record.trigger = c.trigger;
    record.poll = c.poll;
    // All cases share this message, so the rows are logged even for a failed poll. It has only
    // three filled cells while the good line says 28/32: the count comes from the poll outcome,
    // not from the message.
    record.message = BuildBoardMessage(Sample());
    record.send = c.send;
    // The two durations differ so that swapping poll_ms and send_ms would show.
    record.pollTime = std::chrono::milliseconds(4);
    record.sendTime = std::chrono::milliseconds(2);
    EXPECT_EQ(FormatCycleLine(record), c.line);
    EXPECT_EQ(CycleDetailText(record), c.detail);
  }
}

// A hidden sheet is marked as one.
TEST(CycleLogTest, ControlBytesInTextsAreEscaped) {
  const TTimeZone zone("UTC0");
  TCycleRecord record;
  record.started = kStart;
  // The final true is what yields hidden=yes between the sheet and the cell count. Control bytes
  // in reason and sheet become \x and two upper-case digits, unlike the ^C form used inside the
  // rows.
  record.poll = {TPollResult::Partial, "line\nbreak\x7f", "Tab\tSheet", 0, "", true};
  record.message = BuildBoardMessage(TCellSnapshot());
  record.send = {true, "::1", ""};
  const std::string line = FormatCycleLine(record);
  EXPECT_NE(line.find(" reason=\"line\\x0Abreak\\x7F\" sheet=\"Tab\\x09Sheet\" hidden=yes "),
            std::string::npos)
      << line;
  // One cycle must stay one line of the log; the line end is not part of the formatted text, as
  // Append adds it.
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

class CycleLogFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: CTest runs the tests of this fixture side
    // by side.
    folder_ = std::filesystem::path(testing::TempDir()) /
              ("tarnwick_cycle_log_" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Lines left by an aborted run would count towards the size bound. The folder is only removed,
    // not created, so the log has to make its own parent folders.
    std::filesystem::remove_all(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A file that cannot be opened reads as an empty text, so a missing log shows up as a failed
  // comparison. Binary mode keeps the line ends as written.
  static std::string Read(const std::filesystem::path& file) {
    std::string text;
    if (FILE* in = std::fopen(file.c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
      std::fclose(in);
    }
    return text;
  }

  std::filesystem::path folder_;
};

// Lines of 9 bytes and their line end into files of at most 30 bytes: three
// lines a file, then the file moves on; two old files are kept.
TEST_F(CycleLogFileTest, RotatesAtItsSizeBound) {
  const std::filesystem::path file = folder_ / "state" / "tarnwick.log";
  TCycleLog log(file, 30, 2);
  for (int i = 1; i <= 11; ++i) {
    // The numbers run from 101 to 111, always three digits, so every line takes 10 bytes with its
    // end. Three lines make exactly 30, which still fits; the fourth causes the move.
    ASSERT_TRUE(log.Append("line " + std::to_string(100 + i).substr(0, 3) + "."));
    EXPECT_LE(std::filesystem::file_size(file), 30u);
  }
  EXPECT_EQ(Read(file), "line 110.\nline 111.\n");
  EXPECT_EQ(Read(folder_ / "state" / "tarnwick.log.1"), "line 107.\nline 108.\nline 109.\n");
  EXPECT_EQ(Read(folder_ / "state" / "tarnwick.log.2"), "line 104.\nline 105.\nline 106.\n");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "state" / "tarnwick.log.3"));
}

TEST_F(CycleLogFileTest, AnUnwritableLogOnlyLosesItsLines) {
  // A regular file stands where the log's folder should be. Unlike a folder without write
  // permission, this stops root as well, so the result does not depend on who runs the test.
  const std::filesystem::path blocker = folder_ / "file";
  std::filesystem::create_directories(folder_);
  std::FILE* out = std::fopen(blocker.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fclose(out);
  TCycleLog log(blocker / "tarnwick.log");
  EXPECT_FALSE(log.Append("lost"));
}

TEST(CycleLogPathTest, FollowsTheStateFolderOfTheUser) {
  struct Case {
    std::optional<std::string> xdgStateHome;
    std::optional<std::string> home;
    std::optional<std::string> path;
  };
  // An absolute state folder wins over the home folder, a relative one is passed over, and an
  // empty home counts as none, which leaves no path at all.
  const Case cases[] = {
      {"/run/state", "/home/op", "/run/state/tarnwick/tarnwick.log"},
      {std::nullopt, "/home/op", "/home/op/.local/state/tarnwick/tarnwick.log"},
      {"relative", "/home/op", "/home/op/.local/state/tarnwick/tarnwick.log"},
      {std::nullopt, "", std::nullopt},
      {std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::filesystem::path> path = CycleLogPath(c.xdgStateHome, c.home);
    EXPECT_EQ(path.has_value(), c.path.has_value());
    if (path && c.path) {
      EXPECT_EQ(path->string(), *c.path);
    }
  }
}

}  // namespace
}  // namespace tarnwick
