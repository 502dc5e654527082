// tarnwick-cli as an operator runs it: previews of fixture workbooks against
// checked-in outputs, the exit codes of whole, partial and failed reads, a
// send to its own board stand-in, a watch under a service manager ended by a
// signal, usage errors, help and version.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "support/biff_builder.h"
#include "support/fixtures.h"
#include "support/loopback_listener.h"

namespace tarnwick {
namespace {

using test::RunCli;
using test::TCliProcess;
using test::TCliResult;

std::string Expected(const std::string& name) {
  return test::ReadFileBytes(std::string(TARNWICK_CLI_EXPECTED) + "/" + name);
}

// The last line of a text, without its line end.
std::string LastLine(const std::string& text) {
  // Line ends at the end are dropped first, so "a\nb\n\n" gives "b" and not an empty line.
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  const size_t start = trimmed.rfind('\n');
  return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// The last count lines of a text, with their line ends.
std::string LastLines(const std::string& text, int count) {
  // Starts on the final line end and steps back one line end per round. For "a\nb\nc\n" and a
  // count of 2, start goes 5, 3, 1 and the result is "b\nc\n". A text with fewer lines comes back
  // whole, and for an empty text start wraps to npos, which skips the loop.
  size_t start = text.size() - 1;
  for (int i = 0; i < count && start != std::string::npos && start > 0; ++i) {
    start = text.rfind('\n', start - 1);
  }
  return start == std::string::npos ? text : text.substr(start + 1);
}

// A cycle log line with its time stamp as TIME and its durations as N,
// after checking that they have the form of a time and of numbers.
std::string WithoutTimes(std::string line) {
  // A 'd' stands for a digit, and '+' also accepts '-' for zones west of UTC; other characters
  // must match as they are. A line that does not fit is returned unchanged, so the caller's
  // comparison fails and shows the real text.
  const std::string form = "dddd-dd-ddTdd:dd:dd+dd:dd";
  if (line.size() < form.size()) return line;
  for (size_t i = 0; i < form.size(); ++i) {
    const char c = line[i];
    const bool fits =
        form[i] == 'd' ? c >= '0' && c <= '9' : c == form[i] || (form[i] == '+' && c == '-');
    if (!fits) return line;
  }
  line.replace(0, form.size(), "TIME");
  for (const char* key : {" poll_ms=", " send_ms="}) {
    const size_t at = line.find(key);
    if (at == std::string::npos) continue;
    const size_t start = at + std::string(key).size();
    size_t end = start;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    // " poll_ms=12 " becomes " poll_ms=N ". A key without digits after it stays as it is and so
    // fails the comparison.
    if (end > start) line.replace(start, end - start, "N");
  }
  return line;
}

// A file in the test's temporary folder, removed with the object.
class TTempFile {
 public:
  TTempFile(const std::string& name, const std::vector<uint8_t>& bytes)
      : path_(std::filesystem::path(testing::TempDir()) / ("tarnwick_cli_" + name)) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a process started by the test opens it.
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  ~TTempFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// A workbook whose stream ends inside its worksheet, after two cells.
std::vector<uint8_t> CutWorkbook() {
  test::BiffBuilder book;
  book.Bof(test::biff::kBiff8, test::biff::kGlobals).BoundSheet(u"Cut").Eof();
  // No Eof follows this sheet, which is what cuts it. Rows and columns count from 0, so the cells
  // are A2 and B3. The label holds a tab, a backslash, a line break and Greek letters to exercise
  // the escapes and the UTF-8 of the dump.
  book.Bof(test::biff::kBiff8, test::biff::kWorksheet)
      .Number(1, 0, 0, 12.5)
      .Label(2, 1, 0, u"Tab\there\\back\r\nline \u03b1\u03b2");
  return test::WorkbookFile(book);
}

TEST(CliTest, PreviewsMatchTheirExpectedOutputs) {
  struct Case {
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {{"dump", test::FixturePath("lo_board.xls")}, "lo_board.dump"},
      {{"dump", test::FixturePath("gnumeric_biff5_board.xls")}, "gnumeric_biff5_board.dump"},
      {{"dump", test::FixturePath("lo_three_sheets.xls")}, "lo_three_sheets.dump"},
      {{"board", test::FixturePath("lo_board.xls")}, "lo_board.board"},
      {{"board", test::FixturePath("gnumeric_biff5_board.xls")}, "gnumeric_biff5_board.board"},
      {{"board", "--raw", test::FixturePath("lo_board.xls")}, "lo_board.raw"},
      {{"board", test::FixturePath("xlwt_hidden_first_sheet.xls")},
       "xlwt_hidden_first_sheet.board"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const TCliResult result = RunCli(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Expected(c.expected));
    EXPECT_EQ(result.err, "");
  }
}

// Every command that reads a workbook tells a whole read (0), a read that
// stopped part way (1) and a file of which nothing could be read (2) apart.
TEST(CliTest, ExitCodesTellWholePartialAndFailedReads) {
  // Must outlive the loop below: the cases hold just its path, and the destructor removes the
  // file.
  const TTempFile cut("cut.xls", CutWorkbook());
  const std::string blankRow = "|" + std::string(4, ' ');
  struct Case {
    const char* what;
    std::string file;
    int status;  // of dump, board, stats and send alike
    // The whole expected output of dump; nullptr leaves it unchecked.
    const char* dumpOut;
    // Text that standard error of dump, stats and board must contain; nullptr demands that it be
    // empty.
    const char* errorPart;
    const char* boardFirstLine;
  };
  // A missing file and a file of another format share code -2, while a password gives -4. In the
  // cut workbook both cells before the cut still come out, with the control characters and the
  // backslash escaped.
  const Case cases[] = {
      {"whole file", test::FixturePath("lo_board.xls"), 0, nullptr, nullptr, "Poll Complete."},
      {"missing file", test::FixturePath("no_such_workbook.xls"), 2, "", "code -2",
       "Error: Could not open file or invalid # of sheets."},
      {"not a compound document", test::FixturePath("lo_board.txt"), 2, "", "code -2",
       "Error: Could not open file or invalid # of sheets."},
      {"encrypted with a real password", test::FixturePath("lo_password_secret.xls"), 2, "",
       "code -4", "Error: Could not open file or invalid # of sheets."},
      {"stream ends inside the worksheet", cut.path(), 1,
       "1\tCut\tA2\tnumber\t12.5\t\n1\tCut\tB3\tstring\tTab\\there\\\\back\\r\\nline "
       "\xce\xb1\xce\xb2\t\n",
       "code 100", "Poll Partial: file read only in part."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TCliResult dump = RunCli({"dump", c.file});
    EXPECT_EQ(dump.status, c.status);
    if (c.dumpOut) {
      EXPECT_EQ(dump.out, c.dumpOut);
    }

    const TCliResult stats = RunCli({"stats", c.file});
    EXPECT_EQ(stats.status, c.status);
    EXPECT_EQ(stats.out.empty(), c.status == 2) << "a line only for a file that was read";

    // The board shows what the poll shows, whatever it found.
    const TCliResult board = RunCli({"board", c.file});
    EXPECT_EQ(board.status, c.status);
    EXPECT_EQ(board.out.substr(0, board.out.find('\n')), c.boardFirstLine);
    // The column heads are expected even with status 2: a failed read still draws the grid below
    // its error line.
    EXPECT_NE(board.out.find("|A   |B   |"), std::string::npos) << board.out;

    for (const TCliResult* result : {&dump, &stats, &board}) {
      if (c.errorPart) {
        EXPECT_NE(result->err.find(c.errorPart), std::string::npos) << result->err;
      } else {
        EXPECT_EQ(result->err, "");
      }
    }

    // send sends nothing of a file it could not read, unless told to.
    test::TLoopbackListener listener;
    // A new listener for each case, so that a message left from one case cannot pass for that of
    // the next.
    ASSERT_TRUE(listener.ok());
    const std::string port = std::to_string(listener.port());
    const TCliResult send = RunCli({"send", c.file, "127.0.0.1", "--port", port});
    EXPECT_EQ(send.status, c.status);
    const std::optional<std::string> received = listener.TakeReceived();
    // Partly read files, status 1, are sent without asking; status 2 alone holds the message back.
    EXPECT_EQ(received.has_value(), c.status != 2);
    const TCliResult anyway =
        RunCli({"send", c.file, "127.0.0.1", "--port", port, "--send-anyway"});
    // The exit code keeps telling how the read went: with status 2 the message goes out, and the
    // command still ends with 2.
    EXPECT_EQ(anyway.status, c.status);
    const std::optional<std::string> sentAnyway = listener.TakeReceived();
    ASSERT_TRUE(sentAnyway.has_value());
    if (c.status == 2) {
      EXPECT_EQ(LastLine(anyway.out),
                "Error: Could not open file or invalid # of sheets. Last values sent.");
      // The first three characters are framing, so the board's text starts at offset 3; its first
      // eight characters must be blank.
      EXPECT_EQ(sentAnyway->substr(3, 8), "        ") << "the blank board";
    } else {
      // For a file that was read, wholly or in part, --send-anyway changes nothing in the message.
      EXPECT_EQ(sentAnyway, received);
    }
  }
}

TEST(CliTest, StatsPrintsTheCounts) {
  const TCliResult result = RunCli({"stats", test::FixturePath("lo_board.xls")});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "cells=29 nums=20 numsum=1.0000000000e+20 strs=7 chars=20\n");
}

TEST(CliTest, SendReachesTheBoardStandIn) {
  const uint16_t port = test::FreeLoopbackPort();
  ASSERT_NE(port, 0);
  TCliProcess board({"listen", "--port", std::to_string(port), "--once"});
  // The send must wait for this line, or it could reach the port before anything listens there and
  // be refused.
  ASSERT_TRUE(board.WaitForOutput("Listening on 127.0.0.1 port " + std::to_string(port) + "."));

  // The spaces around the address are deliberate: the send must succeed in spite of them.
  const TCliResult send = RunCli(
      {"send", test::FixturePath("lo_board.xls"), " 127.0.0.1 ", "--port", std::to_string(port)});
  EXPECT_EQ(send.status, 0);
  EXPECT_EQ(send.out,
            "Polling workbook...\nPoll Complete.\nSending Data...\nSending Data Complete.\n");

  // --once makes the listener end by itself after one message. Without it Finish would run into
  // its guard time and kill the process.
  const TCliResult shown = board.Finish();
  EXPECT_EQ(shown.status, 0);
  // The last two lines of the board preview are its two rows, so what is received must look the
  // same as what is previewed.
  EXPECT_EQ(shown.out, "Listening on 127.0.0.1 port " + std::to_string(port) +
                           ".\nmessage from 127.0.0.1:\n" +
                           LastLines(Expected("lo_board.board"), 2));
}

TEST(CliTest, ListenReportsAMalformedMessage) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string message = Expected("lo_board.raw");
  // The cases below are built around this length: 135 bytes are one too few and 137 one too many.
  ASSERT_EQ(message.size(), 136u);
  // The wrong framing keeps the length at 136, so that the framing alone gives it away. Its
  // literal is split because a hex escape takes in the hex digits that follow it: "\x0202" would
  // be a single escape.
  const Case cases[] = {
      {"short", message.substr(0, 135)},
      {"long", message + "x"},
      {"wrong framing",
       "\x02"
       "02" +
           message.substr(3)},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint16_t port = test::FreeLoopbackPort();
    // --once ends the listener after one connection, so each case starts its own, on a port asked
    // for anew.
    TCliProcess board({"listen", "--port", std::to_string(port), "--once"});
    ASSERT_TRUE(board.WaitForOutput("Listening"));
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // In the last case this writes 0 bytes, so a connection closed without data must also be
    // reported, as a message of 0 bytes.
    ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    // Closing the socket marks the end of the message. The short case needs it, as the listener
    // could otherwise still expect the missing byte.
    close(fd);
    const TCliResult shown = board.Finish();
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(LastLine(shown.out),
              "malformed message from 127.0.0.1: " + std::to_string(c.bytes.size()) + " bytes");
  }
}

TEST(CliTest, ListenThatCannotBindSuggestsAnotherPort) {
  // Holds its port until the end of the test, so that the bind of the command must fail.
  test::TLoopbackListener taken;
  ASSERT_TRUE(taken.ok());
  const TCliResult result = RunCli({"listen", "--port", std::to_string(taken.port())});
  // Status 1, not the 2 of a usage error: the arguments were valid.
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("--port"), std::string::npos) << result.err;
}

TEST(CliTest, SendToARefusedPortFails) {
  test::TRefusingPort refusing;
  const TCliResult send = RunCli({"send", test::FixturePath("lo_board.xls"), "127.0.0.1", "--port",
                                  std::to_string(refusing.port())});
  // The workbook was read whole, so the 1 comes from the failed send. Standard output carries the
  // short text for the operator, standard error the exact cause.
  EXPECT_EQ(send.status, 1);
  EXPECT_EQ(
      send.out,
      "Polling workbook...\nPoll Complete.\nSending Data...\nError sending data. Check IP.\n");
  EXPECT_EQ(send.err, "tarnwick-cli send: connect 127.0.0.1 port " +
                          std::to_string(refusing.port()) + ": connection refused\n");
}

// Under a service manager standard output is no terminal but a file or a
// pipe: watch writes its settings, one log line a cycle (the first at once
// with --poll-at-start) and, once a signal ends it, "Stopped.", with no
// control characters; --log gets the same cycle lines.
TEST(CliTest, WatchWritesPlainLinesAndEndsOnASignal) {
  // Shared by both cases, although the second sends to the refusing port. The checks after the
  // loop therefore expect exactly one message here.
  test::TLoopbackListener board;
  ASSERT_TRUE(board.ok());
  test::TRefusingPort refusing;
  const std::filesystem::path folder = testing::TempDir();
  const std::filesystem::path log = folder / "tarnwick_watch.log";
  const std::filesystem::path out = folder / "tarnwick_watch.out";
  const std::string file = test::FixturePath("lo_board.xls");
  // The log line quotes both board rows. 81 characters are taken from the start of each, which
  // leaves out the line end that LastLines keeps.
  const std::string rows = "row1=\"" + LastLines(Expected("lo_board.board"), 2).substr(0, 81) +
                           "\" row2=\"" + LastLines(Expected("lo_board.board"), 1).substr(0, 81) +
                           "\"";
  struct Case {
    int signal;
    bool toFile;  // standard output a file, else a pipe
    uint16_t port;
    std::string send;
  };
  const Case cases[] = {
      {SIGTERM, true, board.port(), "send=ok to=\"127.0.0.1\" send_ms=N"},
      {SIGINT, false, refusing.port(),
       "send=failed to=\"127.0.0.1\" reason=\"connect 127.0.0.1 port " +
           std::to_string(refusing.port()) + ": connection refused\" send_ms=N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    // An old output file could end the wait below before the new process has written anything, and
    // an old log could add lines to the one expected at the end.
    std::filesystem::remove(log);
    std::filesystem::remove(out);
    const std::string port = std::to_string(c.port);
    const std::vector<std::string> args = {"watch", file,        "127.0.0.1", "--minutes",
                                           "3",     "--port",    port,        "--poll-at-start",
                                           "--log", log.string()};
    std::unique_ptr<TCliProcess> watch;
    if (c.toFile) {
      // The shell gives way to tarnwick-cli with its output on the file.
      std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" > " + out.string(), TARNWICK_CLI};
      // After the script, sh takes the next word as $0, here the program, and the rest as "$@".
      // exec keeps the process id, so the signal sent below reaches tarnwick-cli and not a shell
      // in between.
      shell.insert(shell.end(), args.begin(), args.end());
      watch = std::make_unique<TCliProcess>("/bin/sh", shell, std::vector<std::string>{});
      // 600000 rounds of at least 100 microseconds wait a minute or more. The file may not exist
      // at first, which reads as empty. The line end after " send_ms=" has to be there too, or the
      // signal could come with the line half written. When the time runs out, the checks below
      // fail.
      for (int i = 0; i < 600000; ++i) {
        const std::string written = test::ReadFileBytes(out.string());
        const size_t at = written.find(" send_ms=");
        if (at != std::string::npos && written.find('\n', at) != std::string::npos) break;
        usleep(100);
      }
    } else {
      watch = std::make_unique<TCliProcess>(args);
      ASSERT_TRUE(watch->WaitForLineWith(" send_ms="));
    }
    watch->Signal(c.signal);
    const TCliResult result = watch->Finish();
    // A process killed by the signal would give 128 + 15 = 143 for SIGTERM or 130 for SIGINT; 0
    // shows that watch caught it and ended in order.
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // With the redirection in place nothing arrives on the pipe, so the text is taken from the
    // file.
    const std::string output = c.toFile ? test::ReadFileBytes(out.string()) : result.out;
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The settings, one cycle and "Stopped.". The next poll is three minutes away, so a second
    // cycle line would be an error.
    ASSERT_EQ(lines.size(), 3u) << output;
    EXPECT_EQ(lines[0], "Watching " + file + " for 127.0.0.1 port " + port +
                            ", poll rate 3 min, first poll at start, log " + log.string() + ".");
    // The poll is complete in both cases; a refused send changes just the end of the line and not
    // the exit status.
    EXPECT_EQ(WithoutTimes(lines[1]),
              "TIME trigger=start poll=complete sheet=\"Board\" cells=29/32 poll_ms=N " + rows +
                  " " + c.send);
    EXPECT_EQ(lines[2], "Stopped.");
    for (const char byte : output) {
      // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would be
      // negative and count as control characters.
      EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20)
          << static_cast<int>(byte);
    }
    // The log holds the cycle line with its real times, the same as on standard output, but
    // neither the settings nor "Stopped.".
    EXPECT_EQ(test::ReadFileBytes(log.string()), lines[1] + "\n");
  }
  EXPECT_EQ(board.TakeReceived(), Expected("lo_board.raw")) << "the first poll at start";
  // A second message would mean that watch polled again or that the refused case reached this
  // board.
  EXPECT_FALSE(board.TakeReceived().has_value());
  std::filesystem::remove(log);
  std::filesystem::remove(out);
}

TEST(CliTest, UsageErrorsExitWithTwo) {
  // Port values must be plain digits from 1 to 65535: signs, trailing letters and an empty text
  // are refused. Minutes of 0 and 1000 are refused as well, the latter in the "--minutes=" form.
  // The file names need not exist, as the arguments are judged first.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"bogus"},
      {"dump"},
      {"dump", "a.xls", "b.xls"},
      {"board", "a.xls", "--zap"},
      {"board", "a.xls", "--raw=yes"},
      {"send", "a.xls"},
      {"send", "a.xls", "host", "--port"},
      {"send", "a.xls", "host", "--port", "0"},
      {"send", "a.xls", "host", "--port", "65536"},
      {"send", "a.xls", "host", "--port", "23x"},
      {"send", "a.xls", "host", "--port", "-23"},
      {"send", "a.xls", "host", "--port", "+23"},
      {"watch", "a.xls", "host", "--minutes", "0"},
      {"watch", "a.xls", "host", "--minutes=1000"},
      {"watch", "a.xls", "host", "--port", ""},
      {"listen", "--port", "99999"},
      {"listen", "extra"},
      {"stats"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string line;
    for (const std::string& arg : args) line += " " + arg;
    SCOPED_TRACE(line);
    const TCliResult result = RunCli(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    // An unreadable workbook also ends with 2, so the usage text is what proves that the arguments
    // were refused.
    EXPECT_NE(result.err.find("usage: tarnwick-cli"), std::string::npos) << result.err;
  }
}

TEST(CliTest, VersionIsOneLine) {
  const TCliResult result = RunCli({"--version"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, std::string("tarnwick-cli ") + TARNWICK_VERSION + "\n");
  EXPECT_EQ(result.err, "");
}

TEST(CliTest, HelpForTheProgramAndEachCommand) {
  // The last case lacks the host that send needs, which without --help is a usage error with
  // status 2; help takes precedence.
  const std::vector<std::vector<std::string>> cases = {
      {"--help"},
      {"-h"},
      {"dump", "--help"},
      {"board", "--help"},
      {"send", "--help"},
      {"watch", "-h"},
      {"listen", "--help"},
      {"stats", "--help"},
      {"send", "a.xls", "--help"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " " + args[1] : ""));
    const TCliResult result = RunCli(args);
    EXPECT_EQ(result.status, 0);
    // rfind with position 0 can match just at the very start, so nothing may come before the usage
    // text. Help that was asked for goes to standard output, unlike the usage text of an error.
    EXPECT_EQ(result.out.rfind("usage: tarnwick-cli", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace tarnwick
