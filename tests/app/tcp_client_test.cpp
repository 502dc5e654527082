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

}  // namespace
}  // namespace tarnwick
