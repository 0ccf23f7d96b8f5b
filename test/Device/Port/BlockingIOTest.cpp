#include "../FakePort.hpp"
#include "Device/Port/NmeaReader.hpp"
#include "Device/Port/OperationCancelled.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

std::string
ToString(std::span<const std::byte> s)
{
  return {reinterpret_cast<const char *>(s.data()), s.size()};
}

ClockStamp
Deadline(Port::Duration d)
{
  ClockStamp stamp;
  stamp.UpdateWithOffset(d);
  return stamp;
}

/* Runs @p f, expects DeviceTimeout with @p message. */
template<typename F>
void
ExpectTimeout(F &&f, const char *message)
{
  try {
    f();
    ADD_FAILURE() << "no time-out";
  } catch (const DeviceTimeout &e) {
    EXPECT_STREQ(e.what(), message);
  }
}

struct Fixture {
  NullDataHandler handler;
  FakePort port{handler};
  TestEnvironment env;
};

} // namespace

TEST(BlockingIO, WaitReadCancellableSteps)
{
  {
    Fixture f;
    f.port.virtual_wait = true;
    ExpectTimeout([&]{ f.port.WaitReadCancellable(f.env, 1200ms); },
                  "Port read timeout");
    EXPECT_EQ(f.port.wait_timeouts,
              (std::vector<Port::Duration>{500ms, 500ms, 200ms}));
  }

  {
    /* a cancel ends the wait after the current step */
    Fixture f;
    f.port.virtual_wait = true;
    f.env.CancelAfter(0ms);
    EXPECT_THROW(f.port.WaitReadCancellable(f.env, 1200ms), OperationCancelled);
    EXPECT_EQ(f.port.wait_timeouts, (std::vector<Port::Duration>{500ms}));
  }

  {
    /* a cancel during the first real step is noticed after it */
    Fixture f;
    f.env.CancelAfter(100ms);
    const auto start = Clock::now();
    EXPECT_THROW(f.port.WaitReadCancellable(f.env, 5s), OperationCancelled);
    EXPECT_LT(Clock::now() - start, 900ms);
  }

  {
    /* input arriving during the wait ends it */
    Fixture f;
    f.port.Schedule(50ms, "x");
    f.port.WaitReadCancellable(f.env, 2s);
    EXPECT_EQ(f.port.Buffered(), "x");
  }

  {
    /* other errors of the port pass through */
    struct BrokenPort : FakePort {
      using FakePort::FakePort;
      void WaitRead(Duration) override { throw std::runtime_error("EIO"); }
    };
    NullDataHandler handler;
    BrokenPort port(handler);
    TestEnvironment env;
    try {
      port.WaitReadCancellable(env, 1s);
      ADD_FAILURE();
    } catch (const DeviceTimeout &) {
      ADD_FAILURE();
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "EIO");
    }
  }
}

TEST(BlockingIO, WaitAndReadAndFullRead)
{
  {
    /* a port that reports input but yields none */
    Fixture f;
    f.port.claim_input = true;
    std::array<std::byte, 4> buffer;
    try {
      f.port.WaitAndRead(buffer, f.env, 100ms);
      ADD_FAILURE();
    } catch (const DeviceTimeout &) {
      ADD_FAILURE();
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "Port read failed");
    }
    EXPECT_THROW(f.port.ReadByte(), std::runtime_error);
  }

  {
    /* a deadline that has passed */
    Fixture f;
    f.port.Push("x");
    std::array<std::byte, 4> buffer;
    ClockStamp past;
    past.UpdateWithOffset(-1ms);
    ExpectTimeout([&]{ f.port.WaitAndRead(buffer, f.env, past); },
                  "Port read timeout");
    EXPECT_EQ(f.port.WaitAndRead(buffer, f.env, Deadline(1s)), 1u);
  }

  {
    Fixture f;
    f.port.Push("0123");
    f.port.Schedule(30ms, "456789");
    f.port.Schedule(60ms, "tail");
    std::array<std::byte, 10> buffer;
    f.port.FullRead(buffer, f.env, 500ms);
    EXPECT_EQ(ToString(buffer), "0123456789");
  }

  {
    Fixture f;
    f.port.Push("0123");
    std::array<std::byte, 10> buffer;
    const auto start = Clock::now();
    ExpectTimeout([&]{ f.port.FullRead(buffer, f.env, 100ms); },
                  "Port read timeout");
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, 100ms);
    EXPECT_LT(elapsed, 1s);
  }

  {
    /* the first chunk gets the first time-out, later ones the shorter
       subsequent one */
    Fixture f;
    f.port.Schedule(150ms, "01");
    f.port.Schedule(300ms, "23");
    std::array<std::byte, 4> buffer;
    ExpectTimeout([&]{ f.port.FullRead(buffer, f.env, 200ms, 50ms, 2s); },
                  "Port read timeout");
  }
}

TEST(BlockingIO, WaitForCharAndExpectString)
{
  {
    Fixture f;
    f.port.Push("abc\nrest");
    f.port.WaitForChar('\n', f.env, 1s);
    EXPECT_EQ(f.port.Buffered(), "rest");

    ExpectTimeout([&]{ f.port.WaitForChar('z', f.env, 100ms); },
                  "Port read timeout");
  }

  {
    /* nothing after the token is consumed */
    Fixture f;
    f.port.Push("xxO");
    f.port.Schedule(20ms, "Kyy");
    f.port.ExpectString("OK", f.env, 1s);
    EXPECT_EQ(f.port.Buffered(), "yy");
  }

  {
    /* the second O ends the partial match without starting a new one */
    Fixture f;
    f.port.Push("OOK");
    ExpectTimeout([&]{ f.port.ExpectString("OK", f.env, 100ms); },
                  "Port read timeout");
  }

  {
    Fixture f;
    f.port.Push("OOKOK!");
    f.port.ExpectString("OK", f.env, 1s);
    EXPECT_EQ(f.port.Buffered(), "!");
  }
}

TEST(BlockingIO, Flushing)
{
  {
    /* input keeps coming for a while, then the line is quiet */
    Fixture f;
    f.port.Push("old");
    for (unsigned i = 1; i <= 5; ++i)
      f.port.Schedule(i * 10ms, "noise");
    f.port.Schedule(500ms, "answer");

    f.port.FlushInputPaused(f.env);
    EXPECT_EQ(f.port.stop_rx, 1u);
    EXPECT_EQ(f.port.start_rx, 1u);
    EXPECT_EQ(f.port.flushes, 1u);

    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(f.port.Buffered(), "answer");
  }

  {
    /* a line that never goes quiet: the total time ends the flush */
    Fixture f;
    for (unsigned i = 1; i <= 100; ++i)
      f.port.Schedule(i * 10ms, "noise");
    const auto start = Clock::now();
    f.port.FlushUntilQuiet(f.env, 50ms, 200ms);
    EXPECT_LT(Clock::now() - start, 500ms);
  }

  {
    /* a cancel does not leave the receive thread stopped */
    Fixture f;
    f.env.CancelAfter(0ms);
    f.port.virtual_wait = true;
    EXPECT_THROW(f.port.FlushInputPaused(f.env), OperationCancelled);
    EXPECT_EQ(f.port.stop_rx, 1u);
    EXPECT_EQ(f.port.start_rx, 1u);
  }
}

TEST(BlockingIO, Writing)
{
  {
    Fixture f;
    EXPECT_EQ(f.port.Write(std::string_view{"abc"}), 3u);
    EXPECT_EQ(f.port.WriteByte('d'), 1u);
    EXPECT_EQ(f.port.written, "abcd");
  }

  {
    /* partial writes are continued */
    Fixture f;
    f.port.write_limit = 3;
    f.port.FullWrite("$PFLAC,R,ID\r\n", f.env, 1s);
    EXPECT_EQ(f.port.written, "$PFLAC,R,ID\r\n");
    EXPECT_EQ(f.port.write_calls.size(), 5u);
  }

  {
    /* a port that takes nothing is retried every 20 ms until the time is
       used up */
    Fixture f;
    f.port.write_limit = 0;
    const auto start = Clock::now();
    ExpectTimeout([&]{ f.port.FullWrite("data", f.env, 100ms); },
                  "Port write timeout");
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, 100ms);
    EXPECT_LT(elapsed, 1s);
    ASSERT_FALSE(f.env.sleeps.empty());
    for (const auto d : f.env.sleeps)
      EXPECT_LE(d, 20ms);
    EXPECT_GE(f.env.sleeps.size(), 3u);
  }

  {
    Fixture f;
    f.env.CancelAfter(0ms);
    EXPECT_THROW(f.port.FullWrite("data", f.env, 1s), OperationCancelled);
    EXPECT_TRUE(f.port.written.empty());
  }
}

TEST(PortNmeaReader, Sentences)
{
  {
    /* noise, a wrong checksum, then a good sentence */
    Fixture f;
    f.port.Push("garbage\r\n$PFLAU,0,0,0,1,0,,0,,,*00\r\n"
                "$PFLAU,0,0,0,1,0,,0,,,*4F\r\n$PGRMZ,341,F,2*3C\r\n");
    PortNmeaReader reader(f.port, f.env);
    const char *line = reader.ReadLine(Deadline(1s));
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "PFLAU,0,0,0,1,0,,0,,,");
    line = reader.ReadLine(Deadline(1s));
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "PGRMZ,341,F,2");

    ExpectTimeout([&]{ reader.ReadLine(Deadline(50ms)); }, "Port read timeout");
  }

  {
    /* a sentence in pieces, the checksum digits in lower case */
    Fixture f;
    f.port.Push("$PGRMZ,34");
    f.port.Schedule(20ms, "1,F,2*");
    f.port.Schedule(40ms, "3c\r\n");
    PortNmeaReader reader(f.port, f.env);
    const char *line = reader.ReadLine(Deadline(1s));
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "PGRMZ,341,F,2");
  }

  {
    /* a dollar sign followed by more than 255 bytes without a checksum is
       dropped; the sentence after it is found */
    Fixture f;
    f.port.Push("$" + std::string(300, 'x') + "\r\n$PGRMZ,341,F,2*3C\r\n");
    PortNmeaReader reader(f.port, f.env);
    const char *line = reader.ReadLine(Deadline(1s));
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "PGRMZ,341,F,2");
  }

  {
    Fixture f;
    f.port.Push("$PGRMZ,341,F,2*3C\r\n");
    f.port.Schedule(20ms, "$PFLAN,A,RANGE,1234*");
    f.port.Schedule(40ms, "63\r\n");
    PortNmeaReader reader(f.port, f.env);
    const char *rest = reader.ExpectLine("PFLAN,A,RANGE", Deadline(1s));
    ASSERT_NE(rest, nullptr);
    EXPECT_STREQ(rest, ",1234");
  }

  {
    Fixture f;
    f.port.Push("$PGRMZ,341,F,2*3C\r\n");
    PortNmeaReader reader(f.port, f.env);
    reader.Flush();
    EXPECT_EQ(f.port.flushes, 1u);
    ExpectTimeout([&]{ reader.ReadLine(Deadline(30ms)); }, "Port read timeout");
  }
}
