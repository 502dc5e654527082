// Tarnwick: reads its own command line (which needs no display), takes the
// host's number and date conventions from the locale, shows the main window
// with the settings of the last run, and runs the message loop until the
// window is closed or a stop signal (SIGTERM, SIGINT, SIGHUP) closes it.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cycle_log.h"
#include "app/heap_reuse.h"
#include "app/settings_file.h"
#include "app/window/main_window.h"
#include "app/window/quit_signals.h"
#include "app/window/window_slot.h"
#include "base/host_conversions.h"

namespace {

constexpr const char* kHelp =
    "usage: tarnwick [--settings FILE] [--log FILE]\n"
    "\n"
    "Shows the Tarnwick window: it polls an Excel workbook every few minutes\n"
    "and sends rows 2 and 3 of its first worksheet to a display board.\n"
    "\n"
    "Options:\n"
    "  --settings FILE  keep the window's three settings in FILE, one file per\n"
    "                   board (default: tarnwick.oxp beside the program, or in\n"
    "                   $XDG_CONFIG_HOME/tarnwick/ when that folder is not\n"
    "                   writable)\n"
    "  --log FILE       write the cycle log to FILE (default:\n"
    "                   $XDG_STATE_HOME/tarnwick/tarnwick.log, that is\n"
    "                   ~/.local/state/tarnwick/tarnwick.log)\n"
    "  --version        print the version and exit\n"
    "  --help           print this help and exit\n"
    "\n"
    "The window needs a graphical session; without one, feed the board with\n"
    "'tarnwick-cli watch FILE HOST'.\n"
    "\n"
    "Exit status: 0 when the window was closed (by hand, at the end of the\n"
    "session, or by SIGTERM, SIGINT or SIGHUP); 1 without a graphical\n"
    "session; 2 for a usage error.\n";

constexpr const char* kNeedsSession =
    "tarnwick: needs a graphical session (%s); to feed a board without one, run 'tarnwick-cli "
    "watch FILE HOST'\n";

// The window of the run, for the settings at exit.
tarnwick::TForm1* g_form = nullptr;

void StoreSettingsAtExit() {
  if (g_form) g_form->StoreLastShownSettings();
}

// Messages of the platform while the application starts are held back, so
// that a display that cannot be opened gives one line and exit status 1
// instead of Qt's abort; they are shown once the start went well.
QtMessageHandler g_previous_handler = nullptr;
bool g_starting = true;
std::vector<std::pair<QtMsgType, QString>> g_held_messages;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg && g_starting) {
    std::fprintf(stderr, kNeedsSession, "the display cannot be opened");
    std::_Exit(1);
  }
  if (g_starting) {
    g_held_messages.emplace_back(type, message);
    return;
  }
  // A fatal message later (a display connection that broke, on some
  // platforms) ends the process by abort, past the exit handlers.
  if (type == QtFatalMsg) StoreSettingsAtExit();
  g_previous_handler(type, context, message);
}

struct TOptions {
  std::optional<std::filesystem::path> settingsFile;
  std::optional<std::filesystem::path> logFile;
};

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "tarnwick: %s\nusage: tarnwick [--settings FILE] [--log FILE]\n",
               message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  // Qt's own options (single dash, e.g. -platform) are left to Qt.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("tarnwick %s\n", TARNWICK_VERSION);
      return 0;
    }
    if (arg == "--settings" || arg == "--log") {
      if (i + 1 >= argc || !*argv[i + 1]) return UsageError(arg + " needs a file name");
      (arg == "--settings" ? options.settingsFile : options.logFile) = argv[++i];
      continue;
    }
    if (arg.rfind("--", 0) == 0) return UsageError("unknown option '" + arg + "'");
  }
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("QT_QPA_PLATFORM")) {
    std::fprintf(stderr, kNeedsSession, "neither DISPLAY nor WAYLAND_DISPLAY is set");
    return 1;
  }

  tarnwick::KeepFreedHeapForNextRead();
  g_previous_handler = qInstallMessageHandler(OnQtMessage);
  QApplication application(argc, argv);
  g_starting = false;
  for (const auto& [type, message] : g_held_messages) {
    g_previous_handler(type, QMessageLogContext(), message);
  }
  g_held_messages.clear();
  tarnwick::SetHostSettings(tarnwick::HostSettingsFromLocale());
  // The stop signals are caught before the slot shows that the window runs.
  const tarnwick::TQuitSignals quit;
  const tarnwick::TWindowSlot slot(tarnwick::WindowSlotFolder());
  tarnwick::TWindowSetup setup;
  setup.settingsFile = options.settingsFile.value_or(tarnwick::DefaultSettingsFilePath());
  setup.logFile = options.logFile ? options.logFile : tarnwick::DefaultCycleLogPath();
  setup.placeIndex = slot.Index();
  tarnwick::TForm1 form(setup);
  QObject::connect(&quit, &tarnwick::TQuitSignals::Requested, &form, &QWidget::close);
  // Qt ends the process with exit() when the display connection is lost
  // (a logout without a session manager, a display server gone): the
  // settings are written then too.
  g_form = &form;
  std::atexit(StoreSettingsAtExit);
  form.show();
  const int status = application.exec();
  g_form = nullptr;
  return status;
}
