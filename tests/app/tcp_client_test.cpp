// The TCP client's four operations and what it promises after failures.
#include "app/tcp_client.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "support/loopback_listener.h"

namespace tarnwick {
namespace {

using test::TLoopbackListener;

constexpr int kTestTimeoutMs = 300;

TEST(TcpClientTest, WritesEveryByteInOrder) {
  TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TTcpClient client(listener.port());
  client.SetHost("127.0.0.1");
  client.Connect(kTestTimeoutMs);
  std::string text;
  for (int i = 0; i < 70000; ++i) text.push_back(static_cast<char>(i * 7));
  // Larger than the socket buffers would take in one go while the listener
  // reads only afterwards, so write in pieces and read in parallel.
  std::optional<std::string> received;
  std::thread reader([&] {
    while (!(received = listener.TakeReceived())) std::this_thread::yield();
  });
  client.Write(text.substr(0, 3));
  client.Write(text.substr(3));
  client.Disconnect();
  reader.join();
  EXPECT_EQ(*received, text);
}

TEST(TcpClientTest, WriteWithoutConnectionFails) {
  TTcpClient client(1);
  EXPECT_THROW(client.Write("x"), std::runtime_error);
  client.Disconnect();  // nothing open: no effect
  EXPECT_THROW(client.Write("x"), std::runtime_error);
}

TEST(TcpClientTest, FailedConnectLeavesTheClientReadyForTheNext) {
  TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  test::TRefusingPort refusing;
  TTcpClient refused(refusing.port());
  refused.SetHost("127.0.0.1");
  EXPECT_THROW(refused.Connect(kTestTimeoutMs), std::runtime_error);
  EXPECT_THROW(refused.Write("x"), std::runtime_error) << "a failed connect leaves it closed";

  TTcpClient client(listener.port());
  client.SetHost("");
  EXPECT_THROW(client.Connect(kTestTimeoutMs), std::runtime_error) << "no host, no destination";
  client.SetHost("127.0.0.1");
  client.Connect(kTestTimeoutMs);
  client.Write("ok");
  client.Disconnect();
  EXPECT_EQ(listener.TakeReceived(), "ok");
}

TEST(TcpClientTest, WritingToAResetPeerFailsWithoutASignal) {
  TLoopbackListener listener;
  ASSERT_TRUE(listener.ok());
  TTcpClient client(listener.port());
  client.SetHost("127.0.0.1");
  client.Connect(kTestTimeoutMs);
  ASSERT_TRUE(listener.AcceptAndReset());

  // Writes go out until the reset has arrived; the first failure reports
  // the reset, the next one a broken pipe, which must not raise SIGPIPE.
  int writes = 0;
  bool failed = false;
  while (!failed && writes < 100000) {
    try {
      client.Write("data");
      ++writes;
    } catch (const std::runtime_error&) {
      failed = true;
    }
  }
  ASSERT_TRUE(failed);
  EXPECT_THROW(client.Write("data"), std::runtime_error);
  EXPECT_THROW(client.Write("data"), std::runtime_error);

  // The next connect starts afresh.
  client.Connect(kTestTimeoutMs);
  client.Write("again");
  client.Disconnect();
  EXPECT_EQ(listener.TakeReceived(), "again");
}

// What the operator reads when the board is not reached: the cause and the
// address tried.
TEST(TcpClientTest, FailuresNameTheirReasonAndAddress) {
  test::TRefusingPort refusing;
  test::TSilentListener silent;
  ASSERT_TRUE(silent.full()) << "the listen queue never filled";
  struct Case {
    const char* what;
    uint16_t port;
    const char* host;
    std::string message;
    bool waits;  // the connect waited for an answer
  };
  const Case cases[] = {
      {"refused", refusing.port(), "127.0.0.1",
       "connect 127.0.0.1 port " + std::to_string(refusing.port()) + ": connection refused", false},
      {"no answer", silent.port(), "127.0.0.1",
       "connect 127.0.0.1 port " + std::to_string(silent.port()) + ": no answer within " +
           std::to_string(kTestTimeoutMs) + " ms",
       true},
      {"no host", refusing.port(), "", "no address given", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTcpClient client(c.port);
    client.SetHost(c.host);
    int waited = 0;
    try {
      client.Connect(kTestTimeoutMs, [&] { ++waited; });
      ADD_FAILURE() << "connected";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_EQ(waited > 0, c.waits) << waited;
  }
}

}  // namespace
}  // namespace tarnwick
