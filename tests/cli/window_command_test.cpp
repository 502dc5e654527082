// The window program's own command line as a process: help, version and
// usage errors without a display, the one-line refusal without a graphical
// session, two windows on their own settings files closed by SIGTERM, and
// the settings kept when the display goes away.
#ifdef TARNWICK_WINDOW_PROGRAM

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "cli/cli_process.h"

namespace tarnwick {
namespace {

using test::RunProgram;
using test::TCliProcess;
using test::TCliResult;

const std::vector<std::string> kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

TEST(WindowCommandTest, AnswersWithoutADisplay) {
  // A display on a local socket that nobody serves.
  const std::vector<std::string> deadDisplay = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY",
                                                "DISPLAY=unix:98765"};
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string outStart;
    std::string errPart;
    const std::vector<std::string>& environment = kNoDisplay;
  };
  const Case cases[] = {
      {{"--version"}, 0, std::string("tarnwick ") + TARNWICK_VERSION + "\n", ""},
      {{"--help"}, 0, "usage: tarnwick [--settings FILE] [--log FILE]\n", ""},
      {{}, 1, "", "needs a graphical session"},
      {{"--settings", "/tmp/x.oxp"}, 1, "", "tarnwick-cli watch FILE HOST"},
      {{"--settings"}, 2, "", "--settings needs a file name"},
      {{"--bogus"}, 2, "", "unknown option '--bogus'"},
      {{}, 1, "", "needs a graphical session (the display cannot be opened)", deadDisplay},
      {{"--version"}, 0, std::string("tarnwick ") + TARNWICK_VERSION + "\n", "", deadDisplay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    const TCliResult result = RunProgram(TARNWICK_WINDOW_PROGRAM, c.args, c.environment);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
    if (c.errPart.empty()) {
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_NE(result.err.find(c.errPart), std::string::npos) << result.err;
    }
    if (c.status == 1) {
      EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line";
    }
  }
}

// Whether a window holds the slot file: its lock is taken.
bool Held(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

// Two boards from one desktop: each window on its own settings file; SIGTERM
// closes each cleanly, and each writes its settings.
TEST(WindowCommandTest, TwoWindowsOnTheirOwnSettingsCloseOnSigterm) {
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / "tarnwick_window_command";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "runtime");
  const std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen",
                                                "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
                                                "XDG_STATE_HOME=" + (folder / "state").string()};
  std::vector<std::unique_ptr<TCliProcess>> windows;
  for (int board = 0; board < 2; ++board) {
    const std::filesystem::path settings = folder / ("board" + std::to_string(board) + ".oxp");
    windows.push_back(std::make_unique<TCliProcess>(
        TARNWICK_WINDOW_PROGRAM, std::vector<std::string>{"--settings", settings.string()},
        environment));
    // Up once it holds its slot; the stop signals are caught by then.
    const std::filesystem::path slot =
        folder / "runtime" / "tarnwick" / ("slot-" + std::to_string(board) + ".lock");
    for (int i = 0; i < 200000 && !Held(slot); ++i) usleep(100);
    ASSERT_TRUE(Held(slot)) << "window " << board << " did not start";
  }
  for (int board = 0; board < 2; ++board) {
    SCOPED_TRACE(board);
    windows[board]->Signal(SIGTERM);
    const TCliResult result = windows[board]->Finish();
    EXPECT_EQ(result.status, 0) << result.err;
    TSettingsValues values{"x", 1, "y"};
    const TSettingsPresence found =
        LoadSettings(folder / ("board" + std::to_string(board) + ".oxp"), values);
    EXPECT_TRUE(found.fileName && found.pollRate && found.address);
    EXPECT_EQ(values.pollRate, 20);
    EXPECT_EQ(values.address, "192.168.1.100");
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "state" / "tarnwick" / "tarnwick.log"))
      << "no cycle ran";
  std::filesystem::remove_all(folder);
}

// A display server that goes away (a logout without a session manager):
// Qt ends the window with exit(), and the settings are written all the same.
TEST(WindowCommandTest, ALostDisplayKeepsTheSettings) {
  if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "no Xvfb (Debian package xvfb)";
  const std::filesystem::path folder =
      std::filesystem::path(testing::TempDir()) / "tarnwick_lost_display";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "runtime");
  std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
  // A display of its own on a local socket only; it writes its number.
  TCliProcess display("/usr/bin/Xvfb",
                      {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"}, {});
  ASSERT_TRUE(display.WaitForOutput("\n")) << "Xvfb did not start";
  const std::string number = display.Output().substr(0, display.Output().find('\n'));

  const std::filesystem::path settings = folder / "board.oxp";
  // Leak checking is off for the window: at exit() the display libraries
  // still hold what they allocated, which is theirs to free.
  TCliProcess window(
      TARNWICK_WINDOW_PROGRAM, {"--settings", settings.string()},
      {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY=:" + number,
       "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
       "XDG_STATE_HOME=" + (folder / "state").string(), "ASAN_OPTIONS=detect_leaks=0"});
  const std::filesystem::path slot = folder / "runtime" / "tarnwick" / "slot-0.lock";
  for (int i = 0; i < 200000 && !Held(slot); ++i) usleep(100);
  ASSERT_TRUE(Held(slot)) << "the window did not start";
  ASSERT_FALSE(std::filesystem::exists(settings));

  display.Signal(SIGTERM);
  display.Finish();
  const TCliResult result = window.Finish();
  EXPECT_NE(result.status, 0) << "Qt ends the window on a lost display";
  TSettingsValues values{"x", 1, "y"};
  const TSettingsPresence found = LoadSettings(settings, values);
  EXPECT_TRUE(found.fileName && found.pollRate && found.address) << result.err;
  EXPECT_EQ(values.address, "192.168.1.100");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarnwick

#endif
