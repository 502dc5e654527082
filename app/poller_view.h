// What the poll cycle and its two steps need from the front end that shows
// them: the window, or a command-line companion that runs the same steps.
//
// Texts cross this boundary as 8-bit strings in the system's 8-bit
// encoding. Status panels are addressed by index, as on the window's status
// bar.
#pragma once

#include <string>

namespace tarnwick {

inline constexpr int kNextPollPanel = 0;   // "Next Poll - N minutes"
inline constexpr int kActivityPanel = 1;   // what the poll and transmission do
inline constexpr int kCountdownPanel = 2;  // "M:SS" to the next timed cycle

class IPollerView {
 public:
  virtual ~IPollerView() = default;

  // Status reporting.
  virtual void SetPanelText(int panel, const std::string& text) = 0;
  // Handles pending front-end events once, so that a status text just set
  // is shown and the front end keeps answering; a tick or a "Poll Now"
  // handled then finds the cycle under way and runs nothing.
  virtual void PumpMessages() = 0;

  // The three settings as currently shown.
  virtual std::string PollRateText() const = 0;
  virtual std::string AddressText() const = 0;
  virtual std::string FileNameText() const = 0;

  // The one-second timer and the "Poll Now" button. Enabling a timer that
  // runs already changes nothing; disabling and enabling it again restarts
  // its one-second period.
  virtual void SetTimerEnabled(bool enabled) = 0;
  virtual void SetButtonEnabled(bool enabled) = 0;
};

}  // namespace tarnwick
