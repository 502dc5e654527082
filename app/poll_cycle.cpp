// The countdown and the cycle it triggers.
#include "app/poll_cycle.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "app/board_message.h"
#include "app/settings_file.h"
#include "app/workbook_poll.h"

namespace tarnwick {
namespace {

using Clock = std::chrono::steady_clock;

// Counts down in one-second ticks and runs the poll, then the transmission, when the count reaches
// zero or on request. Timer1Timer and Button1Click both lead to RunCycle, which fills the snapshot
// table, sends it and keeps a record for the observer. The steps may pump front-end events, so
// running_ guards both entry points against a nested cycle.
std::chrono::milliseconds Since(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

}  // namespace

std::string CycleEndText(const TPollOutcome& poll, const TSendOutcome& send) {
  std::string sendText = send.sent ? kSendCompleteText : kSendErrorText;
  switch (poll.result) {
    case TPollResult::Complete:
      return sendText;
    case TPollResult::Partial:
      return poll.statusText + " " + sendText;
    case TPollResult::Failed:
      // After a failed poll a successful send is worded differently, since the board got the
      // table's earlier values.
      return poll.statusText + " " + (send.sent ? "Last values sent." : sendText);
  }
  return sendText;
}

TPollCycle::TPollCycle(IPollerView& view, uint16_t port, int connectTimeoutMs,
                       TCycleObserver observer)
    : view_(view),
      tcp1_(port),
      connect_timeout_ms_(connectTimeoutMs),
      observer_(std::move(observer)) {}

int TPollCycle::PollRate() const {
  // The spin edit's value; a text being typed may still lie outside its
  // range and is brought into it.
  return PollRateFromText(view_.PollRateText());
}

void TPollCycle::RunCycle(TCycleTrigger trigger) {
  running_ = true;
  TCycleRecord record;
  record.started = std::chrono::system_clock::now();
  record.trigger = trigger;

  const Clock::time_point pollStart = Clock::now();
  record.poll = PollWorkbook(view_, cell_snapshot_);
  record.pollTime = Since(pollStart);
  // A timed cycle had its countdown refilled before it began; the other triggers restart it here,
  // after the poll and before the send, at the rate shown by then: 20 minutes give 1200.
  if (trigger != TCycleTrigger::Timer) seconds_left_ = PollRate() * 60;

  record.message = BuildBoardMessage(cell_snapshot_);
  const Clock::time_point sendStart = Clock::now();
  record.send = SendSnapshot(view_, cell_snapshot_, tcp1_, connect_timeout_ms_);
  record.sendTime = Since(sendStart);
  // Must follow SendSnapshot, which writes its own text to this panel and would otherwise hide the
  // poll's problem.
  if (record.poll.result != TPollResult::Complete) {
    view_.SetPanelText(kActivityPanel, CycleEndText(record.poll, record.send));
  }
  running_ = false;
  last_cycle_ = std::move(record);
  // Comes last, so the observer finds Running() false and LastCycle() already set; its reference
  // is to the stored record, which the next cycle replaces.
  if (observer_) observer_(*last_cycle_);
}

void TPollCycle::Timer1Timer() {
  if (running_) return;
  // Zero means that no countdown runs yet. At a rate of 20, the first tick sets 1200, counts to
  // 1199 and shows "19:59".
  if (seconds_left_ == 0) seconds_left_ = PollRate() * 60;
  --seconds_left_;

  char countdown[32];
  std::snprintf(countdown, sizeof countdown, "%d:%2.2d", seconds_left_ / 60, seconds_left_ % 60);
  view_.SetPanelText(kCountdownPanel, countdown);

  if (seconds_left_ == 0) {
    // Refilled before the cycle, so SecondsLeft() already counts towards the next one while events
    // are pumped.
    seconds_left_ = PollRate() * 60;
    view_.SetTimerEnabled(false);
    RunCycle(TCycleTrigger::Timer);
    view_.SetTimerEnabled(true);
  }

  // Whole minutes plus one, so a begun minute counts in full: 1199 seconds show 20 minutes and 59
  // show 1.
  view_.SetPanelText(kNextPollPanel,
                     "Next Poll - " + std::to_string(seconds_left_ / 60 + 1) + " minutes");
  view_.SetTimerEnabled(true);
}

void TPollCycle::Button1Click(TCycleTrigger trigger) {
  // A press during a cycle is dropped, not queued.
  if (running_) return;
  view_.SetTimerEnabled(false);
  view_.SetButtonEnabled(false);
  RunCycle(trigger);
  view_.SetTimerEnabled(true);
  view_.SetButtonEnabled(true);
}

}  // namespace tarnwick
