// The transmission step against real listeners on the loopback interface.
#include "app/send_snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/board_message.h"
#include "fake_poller_view.h"
#include "support/loopback_listener.h"

namespace tarnwick {
namespace {

using test::TFakePollerView;
using test::TLoopbackListener;

// Shown before the transmission is tried, so it comes first in the failure cases too; one of the
// two texts below then follows it.
constexpr const char* kSending = "Sending Data...";
constexpr const char* kComplete = "Sending Data Complete.";
constexpr const char* kError = "Error sending data. Check IP.";
// Short enough for a test; the window uses kConnectTimeoutMs.
constexpr int kTestTimeoutMs = 300;

// Drops the timer and button state that the view keeps beside each text, so that a whole sequence
// can be compared in one step.
std::vector<std::string> ActivityTexts(const TFakePollerView& view) {
  std::vector<std::string> texts;
  for (const auto& activity : view.activities) texts.push_back(activity.text);
  return texts;
}

// Fills the first slot of the first row and the last slot of the second, so a lost end or swapped
// rows would show. The byte 0x03 also closes a field of the message, and must still travel as
// ordinary content.
TCellSnapshot SampleSnapshot() {
  TCellSnapshot snapshot;
  snapshot.Entry(1).first.Assign("12.");
  snapshot.Entry(16).second.Assign(std::string("\x03", 1));
  return snapshot;
}

// Where the listener is bound and what the user typed are kept apart, because the typed form may
// be a host name or carry blanks around the address.
struct AddressCase {
  const char* name;
  const char* listenOn;
  std::string address;
};

class SendToListenerTest : public testing::TestWithParam<AddressCase> {};

// The connection waits in the listener's queue while the transmission runs on this thread; the
// message is read only afterwards.
TEST_P(SendToListenerTest, DeliversTheMessageThenEndOfStream) {
  TLoopbackListener listener(GetParam().listenOn);
  // A machine without IPv6 cannot bind "::1". That says nothing about the transmission, so the
  // case is skipped and does not fail.
  if (!listener.ok()) GTEST_SKIP() << "cannot listen on " << GetParam().listenOn;
  TFakePollerView view;
  view.addressText = GetParam().address;
  TTcpClient client(listener.port());
  const TCellSnapshot snapshot = SampleSnapshot();

  SendSnapshot(view, snapshot, client, kTestTimeoutMs);

  EXPECT_EQ(ActivityTexts(view), (std::vector<std::string>{kSending, kComplete}));
  // The complete log is compared, which also proves that this step leaves the timer and the button
  // alone; switching them is left to the cycle. The messages are pumped once, between the two
  // texts.
  EXPECT_EQ(view.log, (std::vector<std::string>{std::string("panel1 ") + kSending, "pump",
                                                std::string("panel1 ") + kComplete}));
  std::optional<std::string> received = listener.TakeReceived();
  ASSERT_TRUE(received.has_value());
  EXPECT_EQ(*received, BuildBoardMessage(snapshot));
  EXPECT_EQ(received->size(), kBoardMessageSize);
  EXPECT_FALSE(listener.TakeReceived().has_value()) << "one connection per transmission";
}

// The blanks case passes its length because the text contains zero bytes: seven bytes before the
// address, nine of address and four after it make 20. Control characters must be trimmed from both
// ends like blanks.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SendToListenerTest,
    testing::Values(AddressCase{"Dotted", "127.0.0.1", "127.0.0.1"},
                    AddressCase{"SurroundingBlanks", "127.0.0.1",
                                std::string(" \t\r\n\x01\0 127.0.0.1 \n\x1f\0", 20)},
                    AddressCase{"Name", "127.0.0.1", "localhost"},
                    AddressCase{"IPv6", "::1", "::1"}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

struct FailureCase {
  const char* name;
  std::string address;
};

class SendFailureTest : public testing::TestWithParam<FailureCase> {};

// A refused port and an address with nothing in it must end alike, with the error text and without
// an exception reaching the caller.
TEST_P(SendFailureTest, EndsInTheErrorText) {
  test::TRefusingPort refusing;
  TFakePollerView view;
  view.addressText = GetParam().address;
  TTcpClient client(refusing.port());

  SendSnapshot(view, TCellSnapshot(), client, kTestTimeoutMs);

  EXPECT_EQ(ActivityTexts(view), (std::vector<std::string>{kSending, kError}));
}

INSTANTIATE_TEST_SUITE_P(Failures, SendFailureTest,
                         testing::Values(FailureCase{"RefusedPort", "127.0.0.1"},
                                         FailureCase{"BlanksOnly", " \t "},
                                         FailureCase{"Empty", ""}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return info.param.name;
                         });

TEST(SendSnapshotTest, ListenerThatNeverAcceptsTimesOut) {
  // A backlog of 0 holds one finished connection; once it is taken by a
  // filler, further handshakes go unanswered.
  TLoopbackListener listener("127.0.0.1", 0);
  ASSERT_TRUE(listener.ok());
  // Holds the connected clients until the end of the test, because destroying one could free the
  // place in the queue that must stay taken.
  std::vector<std::unique_ptr<TTcpClient>> fillers;
  bool queueFull = false;
  // The number of connections a system queues for a given backlog varies, so the loop goes on
  // until a connect fails. The limit of 16 keeps it from running on where the queue does not fill.
  while (!queueFull && fillers.size() < 16) {
    auto filler = std::make_unique<TTcpClient>(listener.port());
    filler->SetHost("127.0.0.1");
    try {
      filler->Connect(kTestTimeoutMs);
      fillers.push_back(std::move(filler));
    } catch (const std::runtime_error&) {
      queueFull = true;
    }
  }
  ASSERT_TRUE(queueFull) << "the listen queue never filled";

  TFakePollerView view;
  TTcpClient client(listener.port());
  // Meets the same full queue as the last filler, so the connect can only end by running out of
  // time, here after 300 ms.
  SendSnapshot(view, TCellSnapshot(), client, kTestTimeoutMs);

  EXPECT_EQ(ActivityTexts(view), (std::vector<std::string>{kSending, kError}));
}

// One client object is used for both transmissions, so whatever the reset leaves behind in it must
// not disturb the second one.
TEST(SendSnapshotTest, PeerThatClosesAtOnceLeavesTheNextCycleWorking) {
  TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TFakePollerView view;
  TTcpClient client(listener.port());

  bool reset = false;
  // Accepting blocks until a connection arrives, and this thread is about to make it, so the peer
  // needs a thread of its own. The flag is a plain bool; it may be read only after the join.
  std::thread peer([&] { reset = listener.AcceptAndReset(); });
  SendSnapshot(view, TCellSnapshot(), client, kTestTimeoutMs);
  peer.join();
  ASSERT_TRUE(reset);
  // The reset may come before or after the write: either outcome is shown,
  // and nothing else happens to the process.
  ASSERT_EQ(view.activities.size(), 2u);
  EXPECT_TRUE(view.activities[1].text == kComplete || view.activities[1].text == kError)
      << view.activities[1].text;

  // The listener is still open and now queues the connection normally, so this time the outcome is
  // certain.
  SendSnapshot(view, TCellSnapshot(), client, kTestTimeoutMs);
  EXPECT_EQ(view.activities.back().text, kComplete);
  EXPECT_EQ(listener.TakeReceived(), BuildBoardMessage(TCellSnapshot()));
}

}  // namespace
}  // namespace tarnwick
