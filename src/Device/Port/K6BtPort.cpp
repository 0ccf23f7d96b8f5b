#include "K6BtPort.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

bool
K6BtPort::SendCommand(std::byte cmd)
{
  const std::array<std::byte, 2> buffer{ESCAPE, cmd};
  return port->Write(buffer) == buffer.size();
}

/** The adapter's code of a speed; -1 for a speed it does not know. */
static int
BaudRateToCode(unsigned baud_rate) noexcept
{
  constexpr std::array<unsigned, 7> rates{
    2400, 4800, 9600, 19200, 38400, 57600, 115200,
  };

  const auto i = std::find(rates.begin(), rates.end(), baud_rate);
  return i != rates.end() ? int(i - rates.begin()) : -1;
}

void
K6BtPort::SendSetBaudrate(unsigned new_baud_rate)
{
  const int code = BaudRateToCode(new_baud_rate);
  if (code < 0)
    throw std::runtime_error("Baud rate not supported by K6Bt");

  if (!SendCommand(CHANGE_BAUD_RATE | std::byte(code)))
    throw std::runtime_error("Failed to send CHANGE_BAUD_RATE to K6Bt");
}

bool
K6BtPort::WaitUntilReady(OperationEnvironment &env)
{
  if (!port->WaitUntilReady(env))
    return false;

  SendCommand(NOP);
  SendSetBaudrate(baud_rate);
  return true;
}

std::size_t
K6BtPort::Write(std::span<const std::byte> src)
{
  std::size_t total = 0;

  while (true) {
    const auto escape = std::find(src.begin(), src.end(), ESCAPE);
    if (escape == src.end())
      break;

    /* the data up to and including the escape byte ... */
    const std::size_t length = std::size_t(escape - src.begin()) + 1;
    const std::size_t n = port->Write(src.first(length));
    total += n;
    if (n < length)
      return total;

    /* ... and the escape byte once more; without it the adapter would
       take the next data byte for a command */
    const std::byte escape_again = ESCAPE;
    if (port->Write(std::span{&escape_again, 1}) != 1)
      throw std::runtime_error("Failed to send escape to K6Bt");

    src = src.subspan(length);
  }

  if (!src.empty())
    total += port->Write(src);

  return total;
}

void
K6BtPort::Flush()
{
  port->Flush();
  SendCommand(FLUSH_BUFFERS);
}

void
K6BtPort::SetBaudrate(unsigned new_baud_rate)
{
  if (new_baud_rate == baud_rate)
    return;

  SendSetBaudrate(new_baud_rate);
  baud_rate = new_baud_rate;
}
