#include "PortTestUtil.hpp"
#include "Device/Port/BufferedPort.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/OperationCancelled.hpp"

#include <gtest/gtest.h>

#include <future>
#include <string>

using namespace PortTest;

namespace {

/** A buffered port whose receiving side the test drives. */
class TestBufferedPort final : public BufferedPort {
public:
  using BufferedPort::BufferedPort;

  bool Receive(std::string_view text) {
    return DataReceived(AsBytes(text));
  }

  using BufferedPort::ClearInput;

  PortStatus GetStatus() const noexcept override { return PortStatus::Ready; }
  std::size_t Write(std::span<const std::byte> src) override { return src.size(); }
  bool Drain() override { return true; }
  void Flush() override { ClearInput(); }
  void SetBaudrate(unsigned) override {}
  unsigned GetBaudrate() const noexcept override { return 0; }
};

std::string
ReadAll(Port &port)
{
  std::string result;
  std::byte buffer[1000];
  while (const std::size_t n = port.Read(buffer))
    result.append(reinterpret_cast<const char *>(buffer), n);
  return result;
}

struct BufferedPortTest : ::testing::Test {
  RecordingHandler handler;
  TestBufferedPort port{nullptr, handler};
};

} // namespace

TEST_F(BufferedPortTest, InputWaitsForStartRxThreadAndIsThenDiscarded)
{
  /* a new port buffers */
  port.Receive("$GPGGA");
  port.Receive(",1\r\n");
  EXPECT_EQ(handler.Get(), "");

  std::byte two[2];
  ASSERT_EQ(port.Read(two), 2u);
  EXPECT_EQ(ToString(two), "$G");

  /* starting discards what was not read yet; from now on the handler
     gets everything */
  port.Receive("rest");
  EXPECT_TRUE(port.StartRxThread());
  EXPECT_EQ(ReadAll(port), "");
  port.Receive("live");
  EXPECT_EQ(handler.Get(), "live");
  EXPECT_EQ(ReadAll(port), "");

  /* stopped again: kept for Read(), which works in either mode */
  EXPECT_TRUE(port.StopRxThread());
  port.Receive("answer");
  EXPECT_TRUE(port.StartRxThread() && port.StopRxThread());
  port.Receive("kept");
  EXPECT_EQ(ReadAll(port), "kept");
  EXPECT_EQ(handler.Get(), "live");

  port.Receive("gone");
  port.ClearInput();
  EXPECT_EQ(ReadAll(port), "");
}

TEST_F(BufferedPortTest, FullBufferDropsTheExcessUntilReadMakesRoom)
{
  const std::string block(1000, 'a');
  for (unsigned i = 0; i < 16; ++i)
    port.Receive(block);

  /* 16000 bytes stored: only 384 of the next chunk fit */
  port.Receive(std::string(1000, 'b'));
  port.Receive("c");

  std::string first(100, '\0');
  ASSERT_EQ(port.Read(std::as_writable_bytes(std::span{first})), 100u);
  EXPECT_EQ(first, std::string(100, 'a'));

  /* the unread bytes move to the front, making room for 100 */
  port.Receive(std::string(150, 'd'));

  const std::string rest = ReadAll(port);
  ASSERT_EQ(rest.size(), BufferedPort::BUFFER_SIZE - 100 + 100);
  EXPECT_EQ(rest, std::string(15900, 'a') + std::string(384, 'b') +
            std::string(100, 'd'));
}

TEST_F(BufferedPortTest, WaitRead)
{
  /* empty: a zero or negative time-out fails at once */
  const auto start = Clock::now();
  EXPECT_THROW(port.WaitRead(0s), DeviceTimeout);
  EXPECT_THROW(port.WaitRead(-1s), DeviceTimeout);
  try {
    port.WaitRead(20ms);
    FAIL();
  } catch (const DeviceTimeout &e) {
    EXPECT_STREQ(e.what(), "Timeout");
  }
  EXPECT_LT(Clock::now() - start, 2s);

  /* buffered bytes: at once, without reading them */
  port.Receive("x");
  EXPECT_NO_THROW(port.WaitRead(0s));
  EXPECT_EQ(ReadAll(port), "x");

  /* while running, the bytes go to the handler: nothing to wait for */
  port.StartRxThread();
  EXPECT_THROW(port.WaitRead(10s), OperationCancelled);
}

TEST_F(BufferedPortTest, WaiterIsReleasedByDataAndByStartRxThread)
{
  /* a chunk from the receiving thread wakes a waiter without limit */
  auto waiter = std::async(std::launch::async, [this]{
    port.WaitRead(Port::Duration::max());
  });
  std::this_thread::sleep_for(50ms);
  std::thread{[this]{ port.Receive("$"); }}.join();
  ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
  EXPECT_NO_THROW(waiter.get());
  EXPECT_EQ(ReadAll(port), "$");

  /* StartRxThread() from another thread cancels the wait */
  const auto start = Clock::now();
  waiter = std::async(std::launch::async, [this]{ port.WaitRead(30s); });
  std::this_thread::sleep_for(50ms);
  port.StartRxThread();
  ASSERT_EQ(waiter.wait_for(5s), std::future_status::ready);
  EXPECT_THROW(waiter.get(), OperationCancelled);
  EXPECT_LT(Clock::now() - start, 5s);
}
