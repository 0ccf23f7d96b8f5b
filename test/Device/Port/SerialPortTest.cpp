#include "PortTestUtil.hpp"
#include "DeviceDriver/Peer/Pty.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/SerialPort.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

using namespace PortTest;
using DevicePeer::Pty;

TEST(ComPortNumber, Names)
{
  const struct {
    const char *path;
    unsigned number;
    const char *device;
  } cases[] = {
    {"COM7", 7, "/dev/ttyS6"},
    {"COM7:", 7, "/dev/ttyS6"},
    {"\\\\.\\COM7", 7, "/dev/ttyS6"},
    {"\\\\.\\COM12:", 12, "/dev/ttyS11"},
    {"COM1", 1, "/dev/ttyS0"},
    {"COM999", 999, "/dev/ttyS998"},
    /* not COM port names: used as device names */
    {"COM1234", 0, "/dev/COM1234"},
    {"com7", 0, "/dev/com7"},
    {"COM0", 0, "/dev/COM0"},
    {"COM", 0, "/dev/COM"},
    {"COM7::", 0, "/dev/COM7::"},
    {"COM-1", 0, "/dev/COM-1"},
    {"COM7x", 0, "/dev/COM7x"},
    {"ttyUSB0", 0, "/dev/ttyUSB0"},
    {"rfcomm0", 0, "/dev/rfcomm0"},
    /* full paths stay */
    {"/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0", 0,
     "/dev/serial/by-id/usb-FTDI_FT232R_A1-if00-port0"},
    {"/dev/pts/3", 0, "/dev/pts/3"},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ParseComPortNumber(c.path), c.number);
    EXPECT_EQ(GetSerialDevicePath(c.path), c.device);
  }
}

TEST(SerialPort, OpenErrorsLeaveAClosedPort)
{
  RecordingHandler handler;

  const struct {
    const char *path;
    const char *message;
  } cases[] = {
    {"", "Invalid serial port path"},
    {"/dev/zeplor-no-such-device", "Failed to open serial port: No such file or directory"},
    /* a device that is no terminal */
    {"/dev/null", "Failed to configure serial port: "},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    SerialPort port{nullptr, handler};
    try {
      port.Open(c.path, 4800);
      ADD_FAILURE() << "opened";
    } catch (const std::exception &e) {
      EXPECT_TRUE(std::string_view{e.what()}.starts_with(c.message)) << e.what();
    }

    EXPECT_EQ(port.GetStatus(), PortStatus::Failed);
    EXPECT_EQ(port.GetBaudrate(), 0u);
    EXPECT_FALSE(port.Drain());
    try {
      port.Write("x");
      ADD_FAILURE() << "written";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), "Port is closed");
    }
    EXPECT_THROW(port.SetBaudrate(9600), std::runtime_error);
  }
}

TEST(SerialPort, BytesBothWaysAndSlowClose)
{
  Pty pty;
  RecordingHandler handler;
  RecordingListener listener;

  auto port = std::make_unique<SerialPort>(&listener, handler);
  port->Open(pty.GetSlavePath(), 4800);
  EXPECT_EQ(port->GetStatus(), PortStatus::Ready);
  EXPECT_EQ(listener.GetStateChanges(), 1u);

  /* a new port keeps its input for the driver's own reads */
  ASSERT_TRUE(pty.Send("$PFLAV,A,2.00*33\r\n"));
  ASSERT_NO_THROW(port->WaitRead(5s));
  std::string answer;
  ASSERT_TRUE(WaitUntil([&]{
    std::byte buffer[64];
    answer += ToString(std::span{buffer, port->Read(buffer)});
    return answer.size() >= 18;
  }));
  EXPECT_EQ(answer, "$PFLAV,A,2.00*33\r\n");
  EXPECT_EQ(handler.Get(), "");

  /* bytes pass unchanged in both directions (raw 8N1) */
  port->StartRxThread();
  const std::string binary{"\x00\r\n\x11\x13\x03\x7f\xa5\xff\n", 10};
  ASSERT_TRUE(pty.Send(binary));
  EXPECT_TRUE(handler.WaitFor(binary));

  EXPECT_EQ(port->Write(binary), binary.size());
  EXPECT_EQ(pty.Receive(binary.size()), binary);
  EXPECT_TRUE(port->Drain());

  /* closing an open line takes its settle time */
  const auto start = Clock::now();
  port.reset();
  EXPECT_GE(Clock::now() - start, SerialPort::CLOSE_DELAY);
  EXPECT_TRUE(listener.GetErrors().empty());
}

TEST(SerialPort, SlowDriverLosesNothingBeyondTheBuffer)
{
  /* a frame three times the input buffer arrives at once while the driver
     reads in small steps, as on a busy machine */
  Pty pty;
  RecordingHandler handler;
  SerialPort port{nullptr, handler};
  port.Open(pty.GetSlavePath(), 115200);

  std::string sent;
  for (std::size_t i = 0; i < 3 * BufferedPort::BUFFER_SIZE; ++i)
    sent.push_back(char(i % 251));
  std::thread writer{[&]{ EXPECT_TRUE(pty.Send(sent)); }};

  std::string received;
  std::byte chunk[512];
  while (received.size() < sent.size()) {
    try {
      port.WaitRead(5s);
    } catch (const DeviceTimeout &) {
      break;
    }
    received += ToString(std::span{chunk, port.Read(chunk)});
    std::this_thread::sleep_for(2ms);
  }
  writer.join();
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent);
  EXPECT_EQ(handler.Get(), "");
}

TEST(SerialPort, Baudrates)
{
  Pty pty;
  RecordingHandler handler;
  SerialPort port{nullptr, handler};
  port.Open(pty.GetSlavePath(), 19200);
  EXPECT_EQ(port.GetBaudrate(), 19200u);

  /* standard rates and ones without a constant of their own */
  for (unsigned rate : {115200u, 4800u, 31250u, 250000u, 9600u}) {
    port.SetBaudrate(rate);
    EXPECT_EQ(port.GetBaudrate(), rate);
  }

  /* the line still works after the changes */
  port.StartRxThread();
  ASSERT_TRUE(pty.Send("after\n"));
  EXPECT_TRUE(handler.WaitFor("after\n"));
}

TEST(SerialPort, WriteGivesUpWhenTheLineTakesNothing)
{
  Pty pty;
  ASSERT_GT(pty.FillSlaveOutput(), 0u);

  RecordingHandler handler;
  SerialPort port{nullptr, handler};
  port.Open(pty.GetSlavePath(), 9600);

  /* 100 bytes wait 100 × 10 + 1000 ms */
  const std::string data(100, 'x');
  const auto start = Clock::now();
  try {
    port.Write(data);
    FAIL() << "written";
  } catch (const DeviceTimeout &e) {
    EXPECT_STREQ(e.what(), "Port write timeout");
  }
  const auto elapsed = Clock::now() - start;
  EXPECT_GE(elapsed, 1990ms);
  EXPECT_LT(elapsed, 4s);

  /* once the device reads, the line takes bytes again */
  pty.Receive(1 << 20, 200);
  EXPECT_EQ(port.Write(data), data.size());
}

/* A driver that flushes its input while bytes come in (every handshake
   does) keeps a working line: the flush may take what the receive
   thread was about to read, which is no hang-up. */
TEST(SerialPort, FlushWhileInputArrivesKeepsTheLine)
{
  Pty pty;
  RecordingHandler handler;
  RecordingListener listener;
  SerialPort port{&listener, handler};
  port.Open(pty.GetSlavePath(), 9600);

  for (unsigned i = 0; i < 4000 && port.GetStatus() == PortStatus::Ready; ++i) {
    ASSERT_TRUE(pty.Send("\x06"));
    /* a varying pause: some flushes land between the receive thread's
       poll() and its read() */
    const auto until = Clock::now() + std::chrono::microseconds{(i * 37) % 100};
    while (Clock::now() < until) {}
    port.Flush();
  }
  EXPECT_EQ(port.GetStatus(), PortStatus::Ready);
  EXPECT_TRUE(listener.GetErrors().empty());

  /* and it still reads */
  port.Flush();
  ASSERT_TRUE(pty.Send("end"));
  std::byte b[3];
  QuietOperationEnvironment env;
  EXPECT_NO_THROW(port.FullRead(b, env, 2s));
}

TEST(SerialPort, VanishingDeviceFailsThePort)
{
  Pty pty;
  RecordingHandler handler;
  RecordingListener listener;
  SerialPort port{&listener, handler};
  port.Open(pty.GetSlavePath(), 9600);
  port.StartRxThread();

  ASSERT_TRUE(pty.Send("before\n"));
  ASSERT_TRUE(handler.WaitFor("before\n"));
  ASSERT_EQ(listener.GetStateChanges(), 1u);

  /* like a USB adapter being pulled out */
  const auto start = Clock::now();
  pty.CloseMaster();
  ASSERT_TRUE(WaitUntil([&]{ return port.GetStatus() == PortStatus::Failed; }, 1s));
  ASSERT_TRUE(listener.WaitForError(1s));
  EXPECT_LT(Clock::now() - start, 1s);

  EXPECT_EQ(listener.GetStateChanges(), 2u);
  const auto errors = listener.GetErrors();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_FALSE(errors.front().empty());

  /* writing to the dead line fails instead of pretending */
  EXPECT_THROW(port.Write("x"), std::runtime_error);
}
