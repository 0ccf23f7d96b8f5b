#include "Port.hpp"
#include "PortListener.hpp"
#include "OperationCancelled.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"
#include "Foundation/Util/Exception.hpp"

using namespace std::chrono_literals;

bool
Port::WaitUntilReady(OperationEnvironment &env)
{
  while (GetStatus() == PortStatus::Connecting) {
    if (env.IsCancelled())
      throw OperationCancelled{};

    env.Sleep(200ms);
  }

  return GetStatus() == PortStatus::Ready;
}

void
Port::StateChanged() noexcept
{
  if (listener != nullptr)
    listener->PortStatusChanged();
}

void
Port::Error(const char *msg) noexcept
{
  if (listener != nullptr)
    listener->PortError(msg);
}

void
Port::Error(std::exception_ptr e) noexcept
{
  if (listener != nullptr)
    listener->PortError(GetFullMessage(e, "Unknown exception", "; ").c_str());
}
