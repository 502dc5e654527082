// The poll cycle: a countdown driven by a one-second timer, and the cycle
// that runs the poll step and then the transmission when it reaches zero or
// when "Poll Now" is pressed. Front ends call Timer1Timer on every tick and
// Button1Click on "Poll Now"; everything runs on their one thread.
//
// A cycle never re-enters: a tick or a "Poll Now" that the front end
// handles while a cycle pumps its events (during the connect, say) runs
// nothing, then or afterwards. When the poll did not read the whole file,
// the cycle ends on a text that tells both the poll's and the send's
// outcome (CycleEndText).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/cell_snapshot.h"
#include "app/cycle_record.h"
#include "app/poller_view.h"
#include "app/send_snapshot.h"
#include "app/tcp_client.h"

namespace tarnwick {

// Told of every cycle as it ends.
using TCycleObserver = std::function<void(const TCycleRecord&)>;

// The activity text a cycle ends on: the send's text after a complete
// poll; after a partial one the poll's text and the send's text; after a
// failed one the poll's text and "Last values sent." or the send's error
// text, e.g. "Error: Could not open file or invalid # of sheets. Last
// values sent.".
std::string CycleEndText(const TPollOutcome& poll, const TSendOutcome& send);

class TPollCycle {
 public:
  // view must outlive the cycle. The board is reached on port with the
  // connect time-out connectTimeoutMs; observer, when set, is told of each
  // cycle after it ended.
  explicit TPollCycle(IPollerView& view, uint16_t port = kBoardPort,
                      int connectTimeoutMs = kConnectTimeoutMs, TCycleObserver observer = {});

  // One timer tick: counts SecondsLeft down (starting a countdown of P
  // minutes when none runs), shows it in the countdown panel, runs a timed
  // cycle when it reaches zero, and shows the minutes to the next timed
  // cycle in the next-poll panel.
  void Timer1Timer();
  // "Poll Now": a cycle with timer and button disabled; restarts the
  // countdown at P minutes without writing the countdown panels. trigger
  // names it in the log.
  void Button1Click(TCycleTrigger trigger = TCycleTrigger::Button);

  // The poll rate P in minutes: the whole number of the poll-rate text
  // brought into 1..999, or 1 when the text is no whole number.
  int PollRate() const;
  // Seconds to the next timed cycle; 0 until the first tick.
  int32_t SecondsLeft() const { return seconds_left_; }
  TCellSnapshot& CellSnapshot() { return cell_snapshot_; }
  // Whether a cycle is under way (seen from the front end's event pump).
  bool Running() const { return running_; }
  // The last cycle that ended; nullopt before the first.
  const std::optional<TCycleRecord>& LastCycle() const { return last_cycle_; }

 private:
  // Both steps; a button cycle restarts the countdown between them.
  void RunCycle(TCycleTrigger trigger);

  IPollerView& view_;
  TTcpClient tcp1_;
  int connect_timeout_ms_;
  TCycleObserver observer_;
  int32_t seconds_left_ = 0;
  bool running_ = false;
  TCellSnapshot cell_snapshot_;
  std::optional<TCycleRecord> last_cycle_;
};

}  // namespace tarnwick
