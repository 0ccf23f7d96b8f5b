#include "PluggableOperationEnvironment.hpp"

#include <thread>

void
PluggableOperationEnvironment::SetProgressRange(unsigned range) noexcept
{
  if (other != nullptr)
    other->SetProgressRange(range);
}

void
PluggableOperationEnvironment::SetProgressPosition(unsigned position) noexcept
{
  if (other != nullptr)
    other->SetProgressPosition(position);
}

void
PluggableOperationEnvironment::SetProgressExtra(unsigned value) noexcept
{
  if (other != nullptr)
    other->SetProgressExtra(value);
}

bool
PluggableOperationEnvironment::IsCancelled() const noexcept
{
  return other != nullptr && other->IsCancelled();
}

void
PluggableOperationEnvironment::SetCancelHandler(CancelHandler handler) noexcept
{
  if (other != nullptr)
    other->SetCancelHandler(std::move(handler));
}

void
PluggableOperationEnvironment::Sleep(std::chrono::nanoseconds duration) noexcept
{
  if (other != nullptr)
    other->Sleep(duration);
  else
    std::this_thread::sleep_for(duration);
}

void
PluggableOperationEnvironment::SetErrorMessage(const char *text) noexcept
{
  if (other != nullptr)
    other->SetErrorMessage(text);
}

void
PluggableOperationEnvironment::SetText(const char *text) noexcept
{
  if (other != nullptr)
    other->SetText(text);
}
