// The blocking operations of Port, for drivers that stopped the receive
// thread and talk to their device in request-and-answer style.

#include "Port.hpp"
#include "DeviceTimeout.hpp"
#include "OperationCancelled.hpp"
#include "Foundation/OS/Event/ClockStamp.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

[[noreturn]] void
ThrowReadTimeout()
{
  throw DeviceTimeout("Port read timeout");
}

[[noreturn]] void
ThrowReadFailed()
{
  throw std::runtime_error("Port read failed");
}

ClockStamp
MakeDeadline(Port::Duration timeout) noexcept
{
  ClockStamp deadline;
  deadline.UpdateWithOffset(timeout);
  return deadline;
}

} // namespace

void
Port::WaitReadCancellable(OperationEnvironment &env, Duration timeout)
{
  /* the port's own wait knows nothing of the environment, so it gets
     short steps and the cancel flag is checked between them */
  Duration remaining = std::max(timeout, Duration::zero());

  while (true) {
    const Duration step = std::min<Duration>(remaining, 500ms);
    try {
      WaitRead(step);
      return;
    } catch (const DeviceTimeout &) {
      if (env.IsCancelled())
        throw OperationCancelled{};

      remaining -= step;
      if (remaining <= Duration::zero())
        break;
    }
  }

  ThrowReadTimeout();
}

std::size_t
Port::WaitAndRead(std::span<std::byte> dest, OperationEnvironment &env,
                  Duration timeout)
{
  WaitReadCancellable(env, timeout);

  const std::size_t n = Read(dest);
  if (n == 0)
    ThrowReadFailed();

  return n;
}

std::size_t
Port::WaitAndRead(std::span<std::byte> dest, OperationEnvironment &env,
                  const ClockStamp &deadline)
{
  if (deadline.HasElapsedTime())
    ThrowReadTimeout();

  return WaitAndRead(dest, env, deadline.GetRemaining());
}

void
Port::FullRead(std::span<std::byte> dest, OperationEnvironment &env,
               Duration first_timeout, Duration subsequent_timeout,
               Duration total_timeout)
{
  if (dest.empty())
    return;

  const ClockStamp deadline = MakeDeadline(total_timeout);

  Duration timeout = first_timeout;
  while (true) {
    const std::size_t n = WaitAndRead(dest, env, timeout);
    dest = dest.subspan(std::min(n, dest.size()));
    if (dest.empty())
      return;

    if (deadline.HasElapsedTime())
      ThrowReadTimeout();

    timeout = std::min<Duration>(deadline.GetRemaining(), subsequent_timeout);
  }
}

std::byte
Port::ReadByte()
{
  std::byte b;
  if (Read(std::span{&b, 1}) != 1)
    ThrowReadFailed();

  return b;
}

void
Port::WaitForChar(std::byte ch, OperationEnvironment &env, Duration timeout)
{
  const ClockStamp deadline = MakeDeadline(timeout);

  do {
    WaitReadCancellable(env, deadline.GetRemaining());
    if (ReadByte() == ch)
      return;
  } while (!deadline.HasElapsedTime());

  ThrowReadTimeout();
}

void
Port::ExpectString(std::string_view token, OperationEnvironment &env,
                   Duration timeout)
{
  if (token.empty())
    return;

  const ClockStamp deadline = MakeDeadline(timeout);

  std::array<std::byte, 256> buffer;
  std::size_t matched = 0;

  while (true) {
    /* never read past the end of the token: what follows it belongs to
       the caller */
    const std::size_t max = std::min(buffer.size(), token.size() - matched);
    const std::size_t n =
      WaitAndRead(std::span{buffer.data(), max}, env, deadline);

    for (std::size_t i = 0; i < n; ++i) {
      if (static_cast<char>(buffer[i]) == token[matched]) {
        if (++matched == token.size())
          return;
      } else
        /* the mismatching byte is not tried as a new start */
        matched = 0;
    }
  }
}

void
Port::FlushUntilQuiet(OperationEnvironment &env, Duration quiet_time,
                      Duration total_time)
{
  Flush();

  const ClockStamp deadline = MakeDeadline(total_time);

  std::array<std::byte, 256> buffer;
  do {
    try {
      WaitReadCancellable(env, quiet_time);
    } catch (const DeviceTimeout &) {
      /* quiet for long enough */
      return;
    }

    if (Read(buffer) == 0)
      ThrowReadFailed();
  } while (!deadline.HasElapsedTime());
}

void
Port::FlushInputPaused(OperationEnvironment &env)
{
  StopRxThread();

  try {
    FlushUntilQuiet(env, 50ms, 300ms);
  } catch (...) {
    /* a cancel must not leave the port deaf */
    StartRxThread();
    throw;
  }

  StartRxThread();
}

void
Port::FullWrite(std::span<const std::byte> src, OperationEnvironment &env,
                Duration timeout)
{
  const ClockStamp deadline = MakeDeadline(timeout);

  while (!src.empty()) {
    if (env.IsCancelled())
      throw OperationCancelled{};

    if (deadline.HasElapsedTime())
      throw DeviceTimeout("Port write timeout");

    const std::size_t n = Write(src);
    if (env.IsCancelled())
      throw OperationCancelled{};

    if (n > 0)
      src = src.subspan(std::min(n, src.size()));
    else
      env.Sleep(std::min<Duration>(20ms, deadline.GetRemaining()));
  }
}
