#include "ProxyOperationEnvironment.hpp"

#include <thread>

void
ProxyOperationEnvironment::SetProgressRange(unsigned range) noexcept
{
  other.SetProgressRange(range);
}

void
ProxyOperationEnvironment::SetProgressPosition(unsigned position) noexcept
{
  other.SetProgressPosition(position);
}

void
ProxyOperationEnvironment::SetProgressExtra(unsigned value) noexcept
{
  other.SetProgressExtra(value);
}

bool
ProxyOperationEnvironment::IsCancelled() const noexcept
{
  return other.IsCancelled();
}

void
ProxyOperationEnvironment::SetCancelHandler(CancelHandler handler) noexcept
{
  other.SetCancelHandler(std::move(handler));
}

void
ProxyOperationEnvironment::Sleep(std::chrono::nanoseconds duration) noexcept
{
  other.Sleep(duration);
}

void
ProxyOperationEnvironment::SetErrorMessage(const char *text) noexcept
{
  other.SetErrorMessage(text);
}

void
ProxyOperationEnvironment::SetText(const char *text) noexcept
{
  other.SetText(text);
}

void
SubOperationEnvironment::SetProgressRange(unsigned _range) noexcept
{
  range = _range;
}

void
SubOperationEnvironment::SetProgressPosition(unsigned position) noexcept
{
  if (range == 0)
    /* nothing to scale by yet */
    return;

  /* 64 bits: a byte count times the span would overflow 32 */
  const std::uint64_t scaled = std::uint64_t(position) * span / range;
  other.SetProgressPosition(unsigned(start + scaled));
}

void
NoCancelOperationEnvironment::Sleep(std::chrono::nanoseconds duration) noexcept
{
  std::this_thread::sleep_for(duration);
}
