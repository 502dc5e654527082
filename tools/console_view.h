// The poll cycle's front end on a terminal: the settings come from the
// command line, activity texts are printed as they are set, and the
// countdown is shown on request, in place on a terminal.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "app/poller_view.h"

namespace tarnwick::cli {

class TConsoleView final : public IPollerView {
 public:
  // printActivity: print every activity text on its own line as it is set.
  TConsoleView(std::string fileName, std::string address, std::string pollRate, bool printActivity);

  void SetPanelText(int panel, const std::string& text) override;
  // Flushes standard output, so that a text just printed is seen.
  void PumpMessages() override;
  std::string PollRateText() const override { return poll_rate_; }
  std::string AddressText() const override { return address_; }
  std::string FileNameText() const override { return file_name_; }
  void SetTimerEnabled(bool) override {}
  void SetButtonEnabled(bool) override {}

  const std::string& Panel(int panel) const { return panels_.at(static_cast<size_t>(panel)); }
  // The countdown line "Next Poll - N minutes (M:SS)", rewritten in place
  // with terminal control characters.
  void ShowCountdown();
  // Ends a countdown shown in place, so that what follows starts a line.
  void EndCountdownLine();

 private:
  std::string file_name_;
  std::string address_;
  std::string poll_rate_;
  bool print_activity_;
  bool countdown_open_ = false;
  std::array<std::string, 3> panels_;
};

}  // namespace tarnwick::cli
