// The countdown and the cycle it triggers.
#include "app/poll_cycle.h"

#include <cstdio>
#include <string>

#include "app/settings_file.h"
#include "app/workbook_poll.h"

namespace tarnwick {

TPollCycle::TPollCycle(IPollerView& view, uint16_t port, int connectTimeoutMs)
    : view_(view), tcp1_(port), connect_timeout_ms_(connectTimeoutMs) {}

int TPollCycle::PollRate() const {
  // The spin edit's value; a text being typed may still lie outside its
  // range and is brought into it.
  return PollRateFromText(view_.PollRateText());
}

void TPollCycle::Timer1Timer() {
  if (seconds_left_ == 0) seconds_left_ = PollRate() * 60;
  --seconds_left_;

  char countdown[32];
  std::snprintf(countdown, sizeof countdown, "%d:%2.2d", seconds_left_ / 60, seconds_left_ % 60);
  view_.SetPanelText(kCountdownPanel, countdown);

  if (seconds_left_ == 0) {
    seconds_left_ = PollRate() * 60;
    view_.SetTimerEnabled(false);
    PollWorkbook(view_, cell_snapshot_);
    SendSnapshot(view_, cell_snapshot_, tcp1_, connect_timeout_ms_);
    view_.SetTimerEnabled(true);
  }

  view_.SetPanelText(kNextPollPanel,
                     "Next Poll - " + std::to_string(seconds_left_ / 60 + 1) + " minutes");
  view_.SetTimerEnabled(true);
}

void TPollCycle::Button1Click() {
  view_.SetTimerEnabled(false);
  view_.SetButtonEnabled(false);
  PollWorkbook(view_, cell_snapshot_);
  seconds_left_ = PollRate() * 60;
  SendSnapshot(view_, cell_snapshot_, tcp1_, connect_timeout_ms_);
  view_.SetTimerEnabled(true);
  view_.SetButtonEnabled(true);
}

}  // namespace tarnwick
