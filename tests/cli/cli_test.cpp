// tarnwick-cli as an operator runs it: previews of fixture workbooks against
// checked-in outputs, exit codes of files that do not read, a send to its
// own board stand-in, a watch ended by a signal, and usage errors.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  const size_t start = trimmed.rfind('\n');
  return start == std::string::npos ? trimmed : trimmed.substr(start + 1);
}

// A file in the test's temporary folder, removed with the object.
class TTempFile {
 public:
  TTempFile(const std::string& name, const std::vector<uint8_t>& bytes)
      : path_(std::filesystem::path(testing::TempDir()) / ("tarnwick_cli_" + name)) {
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    const TCliResult result = RunCli(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, Expected(c.expected));
    EXPECT_EQ(result.err, "");
  }
}

TEST(CliTest, FilesThatDoNotReadGiveTheirExitCodes) {
  const TTempFile cut("cut.xls", CutWorkbook());
  struct Case {
    const char* what;
    std::string file;
    int dumpStatus;
    const char* dumpOut;
    const char* errorPart;
  };
  const Case cases[] = {
      {"missing file", test::FixturePath("no_such_workbook.xls"), 2, "", "code -2"},
      {"not a compound document", test::FixturePath("lo_board.txt"), 2, "", "code -2"},
      {"encrypted with a real password", test::FixturePath("lo_password_secret.xls"), 2, "",
       "code -4"},
      {"stream ends inside the worksheet", cut.path(), 1,
       "1\tCut\tA2\tnumber\t12.5\t\n1\tCut\tB3\tstring\tTab\\there\\\\back\\r\\nline "
       "\xce\xb1\xce\xb2\t\n",
       "code 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TCliResult dump = RunCli({"dump", c.file});
    EXPECT_EQ(dump.status, c.dumpStatus);
    EXPECT_EQ(dump.out, c.dumpOut);
    EXPECT_NE(dump.err.find(c.errorPart), std::string::npos) << dump.err;

    const TCliResult stats = RunCli({"stats", c.file});
    EXPECT_EQ(stats.status, 1);
    EXPECT_NE(stats.err.find(c.errorPart), std::string::npos) << stats.err;

    // The board shows what the poll shows; it always exits 0.
    const TCliResult board = RunCli({"board", c.file});
    EXPECT_EQ(board.status, 0);
    const std::string firstLine = board.out.substr(0, board.out.find('\n'));
    EXPECT_EQ(firstLine, c.dumpStatus == 2 ? "Error: Could not open file or invalid # of sheets."
                                           : "Poll Complete.");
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
  ASSERT_TRUE(board.WaitForOutput("Listening on 127.0.0.1 port " + std::to_string(port) + "."));

  const TCliResult send = RunCli(
      {"send", test::FixturePath("lo_board.xls"), " 127.0.0.1 ", "--port", std::to_string(port)});
  EXPECT_EQ(send.status, 0);
  EXPECT_EQ(send.out,
            "Polling workbook...\nPoll Complete.\nSending Data...\nSending Data Complete.\n");

  const TCliResult shown = board.Finish();
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "Listening on 127.0.0.1 port " + std::to_string(port) +
                           ".\nmessage from 127.0.0.1:\n" + Expected("lo_board.board").substr(15));
}

TEST(CliTest, ListenReportsAMalformedMessage) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string message = Expected("lo_board.raw");
  ASSERT_EQ(message.size(), 136u);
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
    TCliProcess board({"listen", "--port", std::to_string(port), "--once"});
    ASSERT_TRUE(board.WaitForOutput("Listening"));
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), static_cast<ssize_t>(c.bytes.size()));
    close(fd);
    const TCliResult shown = board.Finish();
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(LastLine(shown.out),
              "malformed message from 127.0.0.1: " + std::to_string(c.bytes.size()) + " bytes");
  }
}

TEST(CliTest, ListenThatCannotBindSuggestsAnotherPort) {
  test::TLoopbackListener taken;
  ASSERT_TRUE(taken.ok());
  const TCliResult result = RunCli({"listen", "--port", std::to_string(taken.port())});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("--port"), std::string::npos) << result.err;
}

TEST(CliTest, SendToARefusedPortFails) {
  test::TRefusingPort refusing;
  const TCliResult send = RunCli({"send", test::FixturePath("lo_board.xls"), "127.0.0.1", "--port",
                                  std::to_string(refusing.port())});
  EXPECT_EQ(send.status, 1);
  EXPECT_EQ(
      send.out,
      "Polling workbook...\nPoll Complete.\nSending Data...\nError sending data. Check IP.\n");
}

TEST(CliTest, WatchEndsCleanlyOnASignal) {
  test::TRefusingPort refusing;
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    TCliProcess watch({"watch", test::FixturePath("lo_board.xls"), "127.0.0.1", "--minutes", "3",
                       "--port", std::to_string(refusing.port())});
    ASSERT_TRUE(watch.WaitForOutput("Next Poll - 3 minutes (2:59)\n"));
    watch.Signal(signal);
    const TCliResult result = watch.Finish();
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(LastLine(result.out), "Stopped.");
    EXPECT_EQ(result.err, "");
  }
}

TEST(CliTest, UsageErrorsExitWithTwo) {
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
    EXPECT_NE(result.err.find("usage: tarnwick-cli"), std::string::npos) << result.err;
  }
}

TEST(CliTest, HelpForTheProgramAndEachCommand) {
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
    EXPECT_EQ(result.out.rfind("usage: tarnwick-cli", 0), 0u) << result.out;
    EXPECT_EQ(result.err, "");
  }
}

}  // namespace
}  // namespace tarnwick
