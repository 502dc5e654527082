// The countdown and the cycle, driven tick by tick through the handlers; the
// transmissions of the cycles go to a loopback listener.
#include "app/poll_cycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/board_message.h"
#include "fake_poller_view.h"
#include "support/fixtures.h"
#include "support/loopback_listener.h"

namespace tarnwick {
namespace {

using test::TFakePollerView;
using test::TLoopbackListener;

// CountActivity compares whole texts, so this counts only cycles whose poll was complete and whose
// send succeeded; a partial or failed poll ends on a longer text.
constexpr const char* kComplete = "Sending Data Complete.";

// What the panels and the counter show after a given number of ticks.
struct Checkpoint {
  // Counted from the start of the test, not from the previous checkpoint, so the checkpoints of a
  // case must be in ascending order.
  int tick;
  const char* countdown;  // panel 2
  const char* nextPoll;   // panel 0
  // On the tick that runs a cycle the counter already holds the next full period while the
  // countdown panel still shows 0:00, so the two differ there.
  int secondsLeft;
  int cycles;  // transmissions so far
};

struct CountdownCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  const char* pollRateText;
  std::vector<Checkpoint> checkpoints;
};

class CountdownTest : public testing::TestWithParam<CountdownCase> {
 protected:
  // Each cycle's message waits in the queue until taken.
  TLoopbackListener listener_{"127.0.0.1", 64};
};

TEST_P(CountdownTest, PanelsFollowTheTicks) {
  ASSERT_TRUE(listener_.ok());
  TFakePollerView view;
  view.pollRateText = GetParam().pollRateText;
  TPollCycle cycle(view, listener_.port(), 1000);
  // No period is loaded before the first tick. That tick loads it and counts one second at once,
  // so a rate of 20 shows 19:59 after tick 1 and never 20:00.
  EXPECT_EQ(cycle.SecondsLeft(), 0);

  int tick = 0;
  for (const Checkpoint& point : GetParam().checkpoints) {
    while (tick < point.tick) {
      cycle.Timer1Timer();
      ++tick;
    }
    SCOPED_TRACE("after tick " + std::to_string(tick));
    EXPECT_EQ(view.panels[kCountdownPanel], point.countdown);
    EXPECT_EQ(view.panels[kNextPollPanel], point.nextPoll);
    EXPECT_EQ(cycle.SecondsLeft(), point.secondsLeft);
    EXPECT_EQ(view.CountActivity(kComplete), point.cycles);
    // A cycle switches the timer off while it runs, so this also checks that it was switched on
    // again at checkpoints right after a cycle.
    EXPECT_TRUE(view.timerEnabled);
    EXPECT_TRUE(view.buttonEnabled);
  }
  int received = 0;
  // The queue is emptied only after the last tick; an empty result ends the loop. Counting what
  // arrived checks the transmissions on the wire, apart from the activity texts.
  while (std::optional<std::string> message = listener_.TakeReceived()) {
    EXPECT_EQ(*message, BuildBoardMessage(TCellSnapshot()));
    ++received;
  }
  EXPECT_EQ(received, GetParam().checkpoints.back().cycles);
}

// The expected minutes are the seconds left divided by 60, rounded down, plus 1: 1199 gives 20, 60
// gives 2 and 59 gives 1. Right after a cycle the reset counter of 1200 gives 21, one more than
// the rate.
INSTANTIATE_TEST_SUITE_P(
    PollRates, CountdownTest,
    testing::Values(CountdownCase{"Twenty",
                                  "20",
                                  {{1, "19:59", "Next Poll - 20 minutes", 1199, 0},
                                   {1140, "1:00", "Next Poll - 2 minutes", 60, 0},
                                   {1141, "0:59", "Next Poll - 1 minutes", 59, 0},
                                   {1191, "0:09", "Next Poll - 1 minutes", 9, 0},
                                   {1199, "0:01", "Next Poll - 1 minutes", 1, 0},
                                   {1200, "0:00", "Next Poll - 21 minutes", 1200, 1},
                                   {1201, "19:59", "Next Poll - 20 minutes", 1199, 1}}},
                    CountdownCase{"One",
                                  "1",
                                  {{1, "0:59", "Next Poll - 1 minutes", 59, 0},
                                   {60, "0:00", "Next Poll - 2 minutes", 60, 1},
                                   {61, "0:59", "Next Poll - 1 minutes", 59, 1},
                                   {120, "0:00", "Next Poll - 2 minutes", 60, 2}}},
                    CountdownCase{"Max",
                                  "999",
                                  {{1, "998:59", "Next Poll - 999 minutes", 59939, 0},
                                   {59940, "0:00", "Next Poll - 1000 minutes", 59940, 1}}},
                    CountdownCase{"EmptyText", "", {{1, "0:59", "Next Poll - 1 minutes", 59, 0}}},
                    CountdownCase{
                        "NoNumber", "abc", {{60, "0:00", "Next Poll - 2 minutes", 60, 1}}}),
    [](const testing::TestParamInfo<CountdownCase>& info) { return info.param.name; });

TEST(PollCycleTest, PollRateFromTheSpinText) {
  struct Case {
    const char* text;
    int rate;
  };
  // Text that is not wholly a number falls back to 1, and numbers are held to 1 through 999. A
  // value too large for the conversion counts as no number: 1000 gives 999 but 99999999999 gives
  // 1. A leading plus is accepted, a leading blank is not.
  const Case cases[] = {{"20", 20},         {"1", 1},   {"999", 999}, {"", 1},  {"abc", 1},
                        {"12a", 1},         {"1.5", 1}, {"-5", 1},    {"0", 1}, {"1000", 999},
                        {"99999999999", 1}, {" 7", 1},  {"+5", 5}};
  TFakePollerView view;
  TPollCycle cycle(view);
  for (const Case& c : cases) {
    view.pollRateText = c.text;
    EXPECT_EQ(cycle.PollRate(), c.rate) << '"' << c.text << '"';
  }
}

TEST(PollCycleTest, TimedCycleStopsTheTimerAroundBothSteps) {
  TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TFakePollerView view;
  view.pollRateText = "1";
  TPollCycle cycle(view, listener.port(), 1000);
  // At one minute a period is 60 ticks, so these 59 leave one second. Clearing the records
  // afterwards leaves only what the 60th tick does.
  for (int i = 0; i < 59; ++i) cycle.Timer1Timer();
  view.log.clear();
  view.activities.clear();

  cycle.Timer1Timer();

  ASSERT_EQ(view.CountActivity(kComplete), 1);
  // A timed cycle leaves the button enabled throughout, whereas one started by the button disables
  // both. The count asserted above keeps this loop from passing on an empty list.
  for (const auto& activity : view.activities) {
    EXPECT_FALSE(activity.timerEnabled) << activity.text;
    EXPECT_TRUE(activity.buttonEnabled) << activity.text;
  }
  const std::vector<std::string>& log = view.log;
  // The indexes below subtract from an unsigned size, which would wrap round on a shorter log.
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "panel2 0:00");
  EXPECT_EQ(log[1], "timer off");
  // The timer is switched on both before and after the next-poll panel is written. The counter is
  // back at 60 by then, so the panel reads 60 / 60 + 1 = 2 minutes.
  EXPECT_EQ(log[log.size() - 3], "timer on");
  EXPECT_EQ(log[log.size() - 2], "panel0 Next Poll - 2 minutes");
  EXPECT_EQ(log[log.size() - 1], "timer on");
  EXPECT_EQ(listener.TakeReceived(), BuildBoardMessage(TCellSnapshot()));
}

TEST(PollCycleTest, PollNowRightAfterStartUp) {
  TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TFakePollerView view;
  // A text set beforehand makes it visible that the button does not write this panel; the
  // countdown panel likewise stays empty until a tick.
  view.panels[kNextPollPanel] = "Next Poll - 0 minutes";
  TPollCycle cycle(view, listener.port(), 1000);

  cycle.Button1Click();

  // The button loads a full period, 20 * 60, even though no tick has run yet.
  EXPECT_EQ(cycle.SecondsLeft(), 1200);
  EXPECT_EQ(view.panels[kNextPollPanel], "Next Poll - 0 minutes") << "the button leaves it";
  EXPECT_EQ(view.panels[kCountdownPanel], "");
  ASSERT_EQ(view.CountActivity(kComplete), 1);
  for (const auto& activity : view.activities) {
    EXPECT_FALSE(activity.timerEnabled) << activity.text;
    EXPECT_FALSE(activity.buttonEnabled) << activity.text;
  }
  const std::vector<std::string>& log = view.log;
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], "timer off");
  EXPECT_EQ(log[1], "button off");
  EXPECT_EQ(log[log.size() - 2], "timer on");
  EXPECT_EQ(log[log.size() - 1], "button on");
  EXPECT_EQ(listener.TakeReceived(), BuildBoardMessage(TCellSnapshot()));

  // The tick counts on from the period the button loaded, 1200 to 1199, without loading another.
  cycle.Timer1Timer();
  EXPECT_EQ(view.panels[kCountdownPanel], "19:59");
  EXPECT_EQ(view.panels[kNextPollPanel], "Next Poll - 20 minutes");
}

TEST(PollCycleTest, NewRateWaitsForTheNextReset) {
  TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TFakePollerView view;
  TPollCycle cycle(view, listener.port(), 1000);
  cycle.Timer1Timer();
  view.pollRateText = "5";
  // With the first tick this makes 1199 of the 1200 loaded at rate 20, so one second is left
  // although the text has said 5 since the second tick.
  for (int i = 1; i < 1199; ++i) cycle.Timer1Timer();
  EXPECT_EQ(cycle.SecondsLeft(), 1) << "the countdown under way keeps its length";
  EXPECT_EQ(view.CountActivity(kComplete), 0);

  cycle.Timer1Timer();
  EXPECT_EQ(view.CountActivity(kComplete), 1);
  // The reset reads the text anew: 5 * 60 = 300, and the panel shows 300 / 60 + 1 = 6. The button
  // below resets as well and so picks up the 2 at once.
  EXPECT_EQ(cycle.SecondsLeft(), 300);
  EXPECT_EQ(view.panels[kNextPollPanel], "Next Poll - 6 minutes");

  view.pollRateText = "2";
  cycle.Button1Click();
  EXPECT_EQ(cycle.SecondsLeft(), 120);
}

TEST(PollCycleTest, FailedTransmissionStillEndsTheCycleEnabled) {
  test::TRefusingPort refusing;
  TFakePollerView view;
  // A readable workbook keeps the poll complete, so the end text carries the send's failure alone.
  view.fileNameText = test::FixturePath("lo_board.xls");
  TPollCycle cycle(view, refusing.port(), 1000);
  cycle.Button1Click();
  EXPECT_EQ(view.panels[kActivityPanel], "Error sending data. Check IP.");
  EXPECT_TRUE(view.timerEnabled);
  EXPECT_TRUE(view.buttonEnabled);
}

// Events the front end handles while a cycle pumps (a "Poll Now", a tick)
// run nothing, then or afterwards: one cycle per trigger, each in the log.
TEST(PollCycleTest, ACycleNeverReenters) {
  TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TFakePollerView view;
  view.pollRateText = "1";
  // Declared before the cycle, whose callback holds a reference to it, so it outlives the cycle.
  std::vector<TCycleTrigger> cycles;
  TPollCycle cycle(view, listener.port(), 1000,
                   [&](const TCycleRecord& record) { cycles.push_back(record.trigger); });
  int pumps = 0;
  // Both handlers are called from inside a running cycle. Each must return without pumping;
  // otherwise this function would call itself again through the next pump.
  view.onPump = [&] {
    ++pumps;
    EXPECT_TRUE(cycle.Running());
    cycle.Button1Click();
    cycle.Timer1Timer();
  };

  cycle.Button1Click();
  EXPECT_EQ(cycle.SecondsLeft(), 60) << "the ticks during the cycle counted nothing";
  // The last of these 60 ticks runs the timed cycle, which pumps and tries to re-enter in the same
  // way.
  for (int i = 0; i < 60; ++i) cycle.Timer1Timer();

  // Shows that the handler above really ran during the cycles; without pumps the remaining checks
  // would prove nothing about re-entry.
  EXPECT_GE(pumps, 4);
  EXPECT_FALSE(cycle.Running());
  EXPECT_EQ(cycles, (std::vector<TCycleTrigger>{TCycleTrigger::Button, TCycleTrigger::Timer}));
  EXPECT_EQ(view.CountActivity("Polling workbook..."), 2);
  EXPECT_TRUE(listener.TakeReceived().has_value());
  EXPECT_TRUE(listener.TakeReceived().has_value());
  // Two triggers, two messages: a third would mean that an event during a cycle had been run or
  // kept for later.
  EXPECT_FALSE(listener.TakeReceived().has_value());
}

// The text a cycle ends on keeps the poll's failure beside the send's
// outcome.
TEST(PollCycleTest, EndTextTellsThePollAndTheSend) {
  const TPollOutcome complete{TPollResult::Complete, "", "Board", 28, "Poll Complete."};
  const TPollOutcome partial{TPollResult::Partial, "code 100", "Cut", 3,
                             "Poll Partial: file read only in part."};
  const TPollOutcome failed{TPollResult::Failed, "code -2", "", 0,
                            "Error: Could not open file or invalid # of sheets."};
  const TSendOutcome sent{true, "127.0.0.1", ""};
  const TSendOutcome notSent{false, "127.0.0.1", "connection refused"};
  struct Case {
    TPollOutcome poll;
    TSendOutcome send;
    const char* text;
  };
  // A complete poll's own text is dropped, while a partial or failed one stands before the send's.
  // After a failed poll a good send reads "Last values sent.", since nothing new was read.
  const Case cases[] = {
      {complete, sent, "Sending Data Complete."},
      {complete, notSent, "Error sending data. Check IP."},
      {partial, sent, "Poll Partial: file read only in part. Sending Data Complete."},
      {partial, notSent, "Poll Partial: file read only in part. Error sending data. Check IP."},
      {failed, sent, "Error: Could not open file or invalid # of sheets. Last values sent."},
      {failed, notSent,
       "Error: Could not open file or invalid # of sheets. Error sending data. Check IP."},
  };
  for (const Case& c : cases) EXPECT_EQ(CycleEndText(c.poll, c.send), c.text);
}

// A cycle with a missing file ends on both outcomes, and its record tells
// the poll's reason and the last values that went out.
TEST(PollCycleTest, AFailedPollIsToldAfterTheSend) {
  TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TFakePollerView view;
  view.fileNameText = test::FixturePath("lo_board.xls");
  TPollCycle cycle(view, listener.port(), 1000);
  // This good cycle fills the values that the failed poll below must leave untouched.
  cycle.Button1Click();
  const std::optional<std::string> good = listener.TakeReceived();
  ASSERT_TRUE(good.has_value());

  view.fileNameText = test::FixturePath("no_such_workbook.xls");
  cycle.Button1Click();
  EXPECT_EQ(view.panels[kActivityPanel],
            "Error: Could not open file or invalid # of sheets. Last values sent.");
  // The same bytes go out a second time: a poll that cannot open its file neither clears the board
  // nor stops the send.
  EXPECT_EQ(listener.TakeReceived(), good) << "the last good values";
  ASSERT_TRUE(cycle.LastCycle().has_value());
  const TCycleRecord& record = *cycle.LastCycle();
  EXPECT_EQ(record.trigger, TCycleTrigger::Button);
  EXPECT_EQ(record.poll.result, TPollResult::Failed);
  EXPECT_EQ(record.poll.reason,
            "code -2 (not a compound document, or the file cannot be read): file cannot be opened");
  // The record holds the message exactly as the listener received it, so the log shows what the
  // board was sent and not what the failed poll read.
  EXPECT_EQ(record.message, *good);
  EXPECT_TRUE(record.send.sent);
  EXPECT_EQ(record.send.address, "127.0.0.1");
}

}  // namespace
}  // namespace tarnwick
