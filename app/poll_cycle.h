// The poll cycle: a countdown driven by a one-second timer, and the cycle
// that runs the poll step and then the transmission when it reaches zero or
// when "Poll Now" is pressed. Front ends call Timer1Timer on every tick and
// Button1Click on "Poll Now"; everything runs on their one thread.
#pragma once

#include <cstdint>

#include "app/cell_snapshot.h"
#include "app/poller_view.h"
#include "app/send_snapshot.h"
#include "app/tcp_client.h"

namespace tarnwick {

class TPollCycle {
 public:
  // view must outlive the cycle. The board is reached on port with the
  // connect time-out connectTimeoutMs.
  explicit TPollCycle(IPollerView& view, uint16_t port = kBoardPort,
                      int connectTimeoutMs = kConnectTimeoutMs);

  // One timer tick: counts SecondsLeft down (starting a countdown of P
  // minutes when none runs), shows it in the countdown panel, runs a timed
  // cycle when it reaches zero, and shows the minutes to the next timed
  // cycle in the next-poll panel.
  void Timer1Timer();
  // "Poll Now": a cycle with timer and button disabled; restarts the
  // countdown at P minutes without writing the countdown panels.
  void Button1Click();

  // The poll rate P in minutes: the whole number of the poll-rate text
  // brought into 1..999, or 1 when the text is no whole number.
  int PollRate() const;
  // Seconds to the next timed cycle; 0 until the first tick.
  int32_t SecondsLeft() const { return seconds_left_; }
  TCellSnapshot& CellSnapshot() { return cell_snapshot_; }

 private:
  IPollerView& view_;
  TTcpClient tcp1_;
  int connect_timeout_ms_;
  int32_t seconds_left_ = 0;
  TCellSnapshot cell_snapshot_;
};

}  // namespace tarnwick
