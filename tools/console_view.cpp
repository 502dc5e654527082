// Status texts on standard output.
#include "tools/console_view.h"

#include <utility>

namespace tarnwick::cli {

TConsoleView::TConsoleView(std::string fileName, std::string address, std::string pollRate,
                           bool printActivity)
    : file_name_(std::move(fileName)),
      address_(std::move(address)),
      poll_rate_(std::move(pollRate)),
      print_activity_(printActivity) {}

void TConsoleView::SetPanelText(int panel, const std::string& text) {
  panels_.at(static_cast<size_t>(panel)) = text;
  if (panel == kActivityPanel && print_activity_) {
    EndCountdownLine();
    // Flushed at once: a connect may block for seconds after it.
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
  }
}

void TConsoleView::PumpMessages() {
  std::fflush(stdout);
}

void TConsoleView::ShowCountdown() {
  const std::string line = Panel(kNextPollPanel) + " (" + Panel(kCountdownPanel) + ")";
  // Rewrites the line in place and clears what a longer one left.
  std::printf("\r%s\x1b[K", line.c_str());
  countdown_open_ = true;
  std::fflush(stdout);
}

void TConsoleView::EndCountdownLine() {
  if (!countdown_open_) return;
  std::printf("\n");
  countdown_open_ = false;
}

}  // namespace tarnwick::cli
