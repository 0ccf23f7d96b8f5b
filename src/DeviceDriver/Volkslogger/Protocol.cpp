#include "Protocol.hpp"
#include "DeviceDriver/CRC16.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <algorithm>
#include <thread>

namespace Volkslogger {

using Clock = std::chrono::steady_clock;

unsigned
BaudRateCode(unsigned baud_rate) noexcept
{
  switch (baud_rate) {
  case 9600: return 1;
  case 19200: return 2;
  case 38400: return 3;
  case 57600: return 4;
  case 115200: return 5;
  }
  return 0;
}

std::uint16_t
CRC(std::span<const std::uint8_t> data, std::uint16_t crc) noexcept
{
  return CRC16::XModem(data, crc);
}

static void
WriteByte(Port &port, OperationEnvironment &env, std::uint8_t b)
{
  port.FullWrite(std::as_bytes(std::span{&b, 1}), env, 2s);
}

void
SendCAN(Port &port, OperationEnvironment &env, unsigned count)
{
  for (unsigned i = 0; i < count; ++i) {
    WriteByte(port, env, CAN);
    std::this_thread::sleep_for(2ms);
  }
}

/** One byte within @p timeout. */
static std::uint8_t
ReadOne(Port &port, OperationEnvironment &env, Duration timeout)
{
  std::byte b;
  port.WaitAndRead(std::span{&b, 1}, env, timeout);
  return static_cast<std::uint8_t>(b);
}

void
Handshake(Port &port, OperationEnvironment &env, Duration timeout)
{
  const auto deadline = Clock::now() + timeout;
  while (true) {
    WriteByte(port, env, 'R');
    const auto now = Clock::now();
    if (now >= deadline)
      throw DeviceTimeout{"Handshake timeout"};
    try {
      if (ReadOne(port, env, std::min<Duration>(deadline - now, 500ms)) == 'L')
        break;
    } catch (const DeviceTimeout &) {
    }
  }

  for (unsigned n = 0; n < 3;) {
    const auto now = Clock::now();
    if (now >= deadline)
      throw DeviceTimeout{"Handshake timeout"};
    try {
      if (ReadOne(port, env, deadline - now) == 'L')
        ++n;
    } catch (const DeviceTimeout &) {
      throw DeviceTimeout{"Handshake timeout"};
    }
  }
}

void
Connect(Port &port, OperationEnvironment &env, Duration timeout)
{
  SendCAN(port, env, 10);
  Handshake(port, env, timeout);
}

void
ConnectAndFlush(Port &port, OperationEnvironment &env, Duration timeout)
{
  port.Flush();
  Connect(port, env, timeout);
  port.FlushUntilQuiet(env, 50ms, 300ms);
}

bool
SendCommand(Port &port, OperationEnvironment &env, std::uint8_t command,
            std::uint8_t p1, std::uint8_t p2)
{
  port.FlushUntilQuiet(env, 20ms, 100ms);
  SendCAN(port, env, 6);
  WriteByte(port, env, ENQ);
  std::this_thread::sleep_for(2ms);

  const std::uint8_t block[8] = {command, p1, p2, 0, 0, 0, 0, 0};
  const std::uint16_t crc = CRC(block);
  const std::uint8_t tail[2] = {std::uint8_t(crc >> 8), std::uint8_t(crc)};
  port.FullWrite(std::as_bytes(std::span{block}), env, 2s);
  port.FullWrite(std::as_bytes(std::span{tail}), env, 2s);

  return ReadOne(port, env, 4s) == 0;
}

long
ReadBulk(Port &port, OperationEnvironment &env, std::span<std::uint8_t> buffer,
         Duration timeout)
{
  std::fill(buffer.begin(), buffer.end(), 0xff);

  bool in_frame = false, escape = false, overflow = false;
  std::size_t count = 0;
  std::uint16_t crc = 0;

  std::uint8_t chunk[512];
  while (true) {
    WriteByte(port, env, ACK);
    const Duration wait = !in_frame && timeout.count() > 0 ? timeout : 2s;
    const std::size_t n =
      port.WaitAndRead(std::as_writable_bytes(std::span{chunk}), env, wait);

    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t b = chunk[i];
      bool data = false;
      if (escape) {
        escape = false;
        if (b == DLE)
          data = in_frame;
        else if (b == STX) {
          in_frame = true;
          count = 0;
          crc = 0;
          overflow = false;
          continue;
        } else if (b == ETX) {
          if (!in_frame)
            continue;
          std::this_thread::sleep_for(100ms);
          if (overflow) {
            LogFormat("Volkslogger: a frame of {} bytes does not fit in {}",
                      count, buffer.size());
            return -1;
          }
          if (crc != 0)
            return -1;
          if (count < 2)
            return 0;
          return long(count - 2);
        } else
          data = in_frame;
      } else if (b == DLE) {
        escape = true;
        continue;
      } else
        data = in_frame;

      if (!data)
        continue;
      crc = CRC16::UpdateXModem(crc, b);
      if (count < buffer.size())
        buffer[count] = b;
      else if (count >= buffer.size() + 2)
        /* more than the buffer and its CRC: the rest cannot be used */
        overflow = true;
      ++count;
    }
  }
}

void
WriteBulk(Port &port, OperationEnvironment &env,
          std::span<const std::uint8_t> data)
{
  env.SetProgressRange(unsigned(data.size()));
  std::uint16_t crc = 0;
  for (std::size_t done = 0; done < data.size();) {
    const auto piece = data.subspan(done, std::min<std::size_t>(400, data.size() - done));
    port.FullWrite(std::as_bytes(piece), env, 2s);
    crc = CRC(piece, crc);
    done += piece.size();
    env.SetProgressPosition(unsigned(done));
    std::this_thread::sleep_for(100ms);
  }
  const std::uint8_t tail[2] = {std::uint8_t(crc >> 8), std::uint8_t(crc)};
  port.FullWrite(std::as_bytes(std::span{tail}), env, 2s);
}

void
WaitForACK(Port &port, OperationEnvironment &env)
{
  port.WaitForChar(static_cast<std::byte>(ACK), env, 30s);
}

bool
SendCommandSwitchBaudRate(Port &port, OperationEnvironment &env,
                          std::uint8_t command, std::uint8_t p1,
                          unsigned baud_rate)
{
  const unsigned code = BaudRateCode(baud_rate);
  if (code == 0)
    return false;
  if (!SendCommand(port, env, command, p1, std::uint8_t(code)))
    return false;
  port.SetBaudrate(baud_rate);
  return true;
}

long
ReadBulkWithBaudRate(Port &port, OperationEnvironment &env, unsigned baud_rate,
                     std::uint8_t command, std::uint8_t p1,
                     std::span<std::uint8_t> buffer, Duration timeout)
{
  const PortRestore restore{port, false};
  if (port.GetBaudrate() != 0) {
    if (!SendCommandSwitchBaudRate(port, env, command, p1, baud_rate))
      return -1;
    std::this_thread::sleep_for(300ms);
  } else if (!SendCommand(port, env, command, p1, 0))
    return -1;

  return ReadBulk(port, env, buffer, timeout);
}

std::size_t
ReadFlight(Port &port, OperationEnvironment &env, unsigned baud_rate,
           unsigned flight, std::span<std::uint8_t> buffer)
{
  const long n = ReadBulkWithBaudRate(port, env, baud_rate, READ_FLIGHT,
                                      std::uint8_t(flight), buffer, 600s);
  if (n <= 0)
    return 0;

  std::this_thread::sleep_for(300ms);
  if (!SendCommand(port, env, READ_SIGNATURE))
    return 0;
  const long s = ReadBulk(port, env, buffer.subspan(std::size_t(n)), 0s);
  if (s <= 0)
    return 0;
  return std::size_t(n + s);
}

PortRestore::PortRestore(Port &_port, bool restart_rx) noexcept
  :port(_port), baud_rate(_port.GetBaudrate()), restart(restart_rx) {}

PortRestore::~PortRestore() noexcept
{
  try {
    if (baud_rate != 0 && port.GetBaudrate() != baud_rate)
      port.SetBaudrate(baud_rate);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "Volkslogger: baud rate not restored");
  }
  if (restart)
    port.StartRxThread();
}

} // namespace Volkslogger
