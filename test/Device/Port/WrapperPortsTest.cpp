#include "PortTestUtil.hpp"
#include "support/LogWatch.hpp"
#include "../FakePort.hpp"
#include "Device/Port/DumpPort.hpp"
#include "Device/Port/K6BtPort.hpp"
#include "Device/Port/NullPort.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace PortTest;

namespace {

/** A port whose Write() fails or stops accepting after a while. */
class BrokenPort final : public FakePort {
public:
  unsigned writes_left = ~0u;

  using FakePort::FakePort;
  using Port::Write;

  std::size_t Write(std::span<const std::byte> src) override {
    if (writes_left == 0)
      throw std::runtime_error("cable cut");
    --writes_left;
    return FakePort::Write(src);
  }
};

std::string
Hex(std::string_view s)
{
  std::string result;
  for (unsigned char ch : s)
    result += fmt::format("{}{:02X}", result.empty() ? "" : " ", ch);
  return result;
}

std::string
Bytes(std::initializer_list<unsigned> values)
{
  std::string s;
  for (unsigned v : values)
    s += char(v);
  return s;
}

} // namespace

TEST(DumpPort, WriteIsTracedWithAHexDump)
{
  NullDataHandler handler;
  auto fake = std::make_unique<FakePort>(handler);
  FakePort &inner = *fake;
  DumpPort port{std::move(fake)};

  const std::string data = "0123456789ABCDEF" + Bytes({0x7f, 0x80, 0x1f, 0x20});

  const TestUtil::LogWatch capture;
  EXPECT_EQ(port.Write(data), 20u);
  const auto lines = capture.Lines();

  EXPECT_EQ(inner.written, data);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Write(20)");
  EXPECT_EQ(lines[1], "Write(20)=20");
  EXPECT_EQ(lines[2], "W 0000  30 31 32 33 34 35 36 37  38 39 41 42 43 44 45 46"
                      "  01234567 89ABCDEF");
  /* a short line keeps the character column; 0x7f shows as itself */
  EXPECT_EQ(lines[3], "W 0010  7f 80 1f 20" + std::string(12, ' ') + " " +
            std::string(24, ' ') + "  " + Bytes({0x7f}) + ".. ");
  EXPECT_EQ(lines[2].find(" 0123"), lines[3].find(" " + Bytes({0x7f})));
}

TEST(DumpPort, ReadsWaitsAndOtherCallsAreTraced)
{
  NullDataHandler handler;
  auto fake = std::make_unique<FakePort>(handler);
  FakePort &inner = *fake;
  DumpPort port{std::move(fake)};
  inner.Push("ok!");
  inner.virtual_wait = true;

  const TestUtil::LogWatch capture;
  std::byte buffer[8];
  EXPECT_EQ(port.Read(buffer), 3u);
  EXPECT_EQ(port.Read(buffer), 0u);
  EXPECT_THROW(port.WaitRead(1500ms), DeviceTimeout);
  port.SetBaudrate(19200);
  port.Drain();
  port.Flush();
  port.StopRxThread();
  port.StartRxThread();
  const auto lines = capture.Lines();

  const std::vector<std::string> expected{
    "Read(8)",
    "Read(8)=3",
    "R 0000  6f 6b 21" + std::string(15, ' ') + " " + std::string(24, ' ') +
    "  ok!",
    "Read(8)",
    "Read(8)=0",
    "WaitRead 1500000000",
    "WaitRead 1500000000 = timeout",
    "SetBaudrate 19200",
    "Drain",
    "Flush",
    "StopRxThread",
    "StartRxThread",
  };
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(inner.baud_rate, 19200u);
  EXPECT_EQ(inner.flushes, 1u);
  EXPECT_EQ(inner.stop_rx, 1u);
  EXPECT_EQ(inner.start_rx, 1u);
}

TEST(DumpPort, ErrorsAreTracedAndPassedOn)
{
  NullDataHandler handler;
  auto broken = std::make_unique<BrokenPort>(handler);
  broken->writes_left = 0;
  DumpPort port{std::move(broken)};

  const TestUtil::LogWatch capture;
  try {
    port.Write("abc");
    ADD_FAILURE() << "written";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "cable cut");
  }
  EXPECT_THROW(port.WaitRead(-1ns), DeviceTimeout);

  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{
    "Write(3)", "Write(3)=error", "WaitRead -1", "WaitRead -1 = timeout",
  }));
}

TEST(DumpPort, TraceSwitches)
{
  NullDataHandler handler;
  auto fake = std::make_unique<FakePort>(handler);
  FakePort &inner = *fake;
  DumpPort port{std::move(fake)};
  EXPECT_TRUE(port.IsEnabled());

  const TestUtil::LogWatch capture;

  port.Disable();
  EXPECT_FALSE(port.IsEnabled());
  port.Write("off");

  /* a trace that ended in the past is off at the next call */
  port.EnableTemporarily(-1s);
  EXPECT_FALSE(port.IsEnabled());
  port.Write("ended");

  port.EnableTemporarily(1h);
  EXPECT_TRUE(port.IsEnabled());
  port.Flush();

  port.EnableTemporarily(Port::Duration::max());
  EXPECT_TRUE(port.IsEnabled());
  port.Drain();

  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"Flush", "Drain"}));
  EXPECT_EQ(inner.written, "offended");
}

TEST(DumpPort, ForwardsAndFindsTheInnermostPort)
{
  NullDataHandler handler;
  auto fake = std::make_unique<FakePort>(handler);
  FakePort &inner = *fake;
  inner.status = PortStatus::Connecting;
  inner.baud_rate = 4800;

  DumpPort port{std::make_unique<DumpPort>(std::move(fake))};
  port.Disable();
  EXPECT_EQ(&port.GetInnermostPort(), &inner);
  EXPECT_EQ(port.GetStatus(), PortStatus::Connecting);
  EXPECT_EQ(port.GetBaudrate(), 4800u);

  /* a K6-Bt adapter ends the chain itself */
  K6BtPort k6bt{std::make_unique<FakePort>(handler), 9600, nullptr, handler};
  EXPECT_EQ(&k6bt.GetInnermostPort(), &k6bt);
}

TEST(NullPort, SwallowsEverything)
{
  NullPort port;
  EXPECT_EQ(port.GetStatus(), PortStatus::Ready);
  EXPECT_EQ(port.Write("anything"), 8u);
  EXPECT_TRUE(port.Drain());
  EXPECT_TRUE(port.StopRxThread());
  EXPECT_TRUE(port.StartRxThread());
  EXPECT_EQ(port.GetBaudrate(), 0u);
  std::byte buffer[4];
  EXPECT_EQ(port.Read(buffer), 0u);
  try {
    port.WaitRead(1s);
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Cannot read from NullPort");
  }

  TestEnvironment env;
  EXPECT_TRUE(port.WaitUntilReady(env));
  EXPECT_TRUE(env.sleeps.empty());
}

TEST(K6BtPort, EscapesDataBytes)
{
  NullDataHandler handler;

  const struct {
    const char *name;
    std::string data;
    std::size_t write_limit;
    std::string sent;
    std::size_t result;
  } cases[] = {
    {"middle", Bytes({0x01, 0xa5, 0x02}), 100, Bytes({0x01, 0xa5, 0xa5, 0x02}), 3},
    {"edges", Bytes({0xa5, 0x10, 0xa5}), 100, Bytes({0xa5, 0xa5, 0x10, 0xa5, 0xa5}), 3},
    {"twice", Bytes({0xa5, 0xa5}), 100, Bytes({0xa5, 0xa5, 0xa5, 0xa5}), 2},
    {"plain", "$PFLAE,R\r\n", 100, "$PFLAE,R\r\n", 10},
    /* the port takes only part of the data before an escape */
    {"short write", Bytes({0x01, 0xa5, 0x02}), 1, Bytes({0x01}), 1},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    auto fake = std::make_unique<FakePort>(handler);
    FakePort &inner = *fake;
    inner.write_limit = c.write_limit;
    K6BtPort port{std::move(fake), 4800, nullptr, handler};
    EXPECT_EQ(port.Write(c.data), c.result);
    EXPECT_EQ(Hex(inner.written), Hex(c.sent));
  }
}

TEST(K6BtPort, LostEscapeIsAnError)
{
  NullDataHandler handler;
  auto broken = std::make_unique<BrokenPort>(handler);
  BrokenPort &inner = *broken;
  K6BtPort port{std::move(broken), 4800, nullptr, handler};

  /* the doubled escape byte is refused: the adapter would take the next
     data byte for a command */
  inner.write_limit = 2;
  inner.writes_left = 1;
  EXPECT_THROW(port.Write(Bytes({0x01, 0xa5, 0x32})), std::runtime_error);
  EXPECT_EQ(Hex(inner.written), "01 A5");
}

TEST(K6BtPort, Commands)
{
  NullDataHandler handler;
  auto fake = std::make_unique<FakePort>(handler);
  FakePort &inner = *fake;
  K6BtPort port{std::move(fake), 19200, nullptr, handler};
  EXPECT_EQ(port.GetBaudrate(), 19200u);

  /* the link is up: NOP and the configured speed */
  TestEnvironment env;
  EXPECT_TRUE(port.WaitUntilReady(env));
  EXPECT_EQ(Hex(inner.written), "A5 00 A5 33");
  inner.written.clear();

  port.SetBaudrate(9600);
  EXPECT_EQ(Hex(inner.written), "A5 32");
  port.SetBaudrate(9600);
  EXPECT_EQ(Hex(inner.written), "A5 32");
  EXPECT_EQ(port.GetBaudrate(), 9600u);
  inner.written.clear();

  try {
    port.SetBaudrate(14400);
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Baud rate not supported by K6Bt");
  }
  EXPECT_EQ(inner.written, "");
  EXPECT_EQ(port.GetBaudrate(), 9600u);

  const struct {
    unsigned rate;
    unsigned command;
  } rates[] = {
    {2400, 0x30}, {4800, 0x31}, {19200, 0x33}, {38400, 0x34},
    {57600, 0x35}, {115200, 0x36},
  };
  for (const auto &r : rates) {
    inner.written.clear();
    port.SetBaudrate(r.rate);
    EXPECT_EQ(inner.written, Bytes({0xa5, r.command})) << r.rate;
  }

  inner.written.clear();
  port.Flush();
  EXPECT_EQ(inner.flushes, 1u);
  EXPECT_EQ(Hex(inner.written), "A5 43");

  /* the adapter does not take the command: the old speed stays */
  inner.written.clear();
  inner.write_limit = 1;
  try {
    port.SetBaudrate(4800);
    FAIL();
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "Failed to send CHANGE_BAUD_RATE to K6Bt");
  }
  EXPECT_EQ(port.GetBaudrate(), 115200u);

  /* a link that fails to come up gets no commands */
  inner.written.clear();
  inner.status = PortStatus::Failed;
  EXPECT_FALSE(port.WaitUntilReady(env));
  EXPECT_EQ(inner.written, "");
}
