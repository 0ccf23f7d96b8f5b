#include "DumpPort.hpp"
#include "DeviceTimeout.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>

void
DumpPort::EnableTemporarily(Clock::duration duration) noexcept
{
  const auto now = Clock::now().time_since_epoch().count();
  const auto d = duration.count();
  /* saturate: a very long trace is "for ever" */
  until.store(d >= FOREVER - now ? FOREVER : now + std::max<Clock::rep>(d, 0));
}

bool
DumpPort::IsEnabled() const noexcept
{
  const auto value = until.load();
  return value == FOREVER ||
    (value != OFF && Clock::now().time_since_epoch().count() < value);
}

bool
DumpPort::CheckEnabled() noexcept
{
  auto value = until.load();
  if (value == OFF)
    return false;

  if (value == FOREVER || Clock::now().time_since_epoch().count() < value)
    return true;

  /* expired; a new setting made meanwhile wins */
  until.compare_exchange_strong(value, OFF);
  return false;
}

void
DumpPort::HexDump(std::string_view prefix,
                  std::span<const std::byte> data) noexcept
{
  for (std::size_t offset = 0; offset < data.size(); offset += 16) {
    const auto line = data.subspan(offset, std::min<std::size_t>(16, data.size() - offset));

    try {
      std::string text;
      text.reserve(80);

      for (std::size_t i = 0; i < 16; ++i) {
        if (i == 0 || i == 8)
          text += ' ';

        if (i < line.size())
          fmt::format_to(std::back_inserter(text), " {:02x}", unsigned(line[i]));
        else
          text += "   ";
      }

      text += ' ';

      for (std::size_t i = 0; i < line.size(); ++i) {
        if (i == 0 || i == 8)
          text += ' ';

        const auto ch = static_cast<unsigned char>(line[i]);
        text += ch >= 0x20 && ch <= 0x7f ? char(ch) : '.';
      }

      LogFormat("{}{:04x}{}", prefix, offset, text);
    } catch (...) {
      /* out of memory: this line is lost, the trace goes on */
    }
  }
}

std::size_t
DumpPort::Write(std::span<const std::byte> src)
{
  if (!CheckEnabled())
    return port->Write(src);

  LogFormat("Write({})", src.size());

  std::size_t n;
  try {
    n = port->Write(src);
  } catch (...) {
    LogFormat("Write({})=error", src.size());
    throw;
  }

  LogFormat("Write({})={}", src.size(), n);
  HexDump("W ", src.first(std::min(n, src.size())));
  return n;
}

bool
DumpPort::Drain()
{
  if (CheckEnabled())
    LogString("Drain");

  return port->Drain();
}

void
DumpPort::Flush()
{
  if (CheckEnabled())
    LogString("Flush");

  port->Flush();
}

void
DumpPort::SetBaudrate(unsigned baud_rate)
{
  if (CheckEnabled())
    LogFormat("SetBaudrate {}", baud_rate);

  port->SetBaudrate(baud_rate);
}

bool
DumpPort::StopRxThread()
{
  if (CheckEnabled())
    LogString("StopRxThread");

  return port->StopRxThread();
}

bool
DumpPort::StartRxThread()
{
  if (CheckEnabled())
    LogString("StartRxThread");

  return port->StartRxThread();
}

std::size_t
DumpPort::Read(std::span<std::byte> dest)
{
  if (!CheckEnabled())
    return port->Read(dest);

  LogFormat("Read({})", dest.size());

  const std::size_t n = port->Read(dest);

  LogFormat("Read({})={}", dest.size(), n);
  if (n > 0)
    HexDump("R ", dest.first(std::min(n, dest.size())));

  return n;
}

void
DumpPort::WaitRead(Duration timeout)
{
  if (!CheckEnabled()) {
    port->WaitRead(timeout);
    return;
  }

  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(timeout).count();
  LogFormat("WaitRead {}", ns);

  try {
    port->WaitRead(timeout);
  } catch (const DeviceTimeout &) {
    LogFormat("WaitRead {} = timeout", ns);
    throw;
  } catch (...) {
    LogFormat("WaitRead {} = error", ns);
    throw;
  }
}
