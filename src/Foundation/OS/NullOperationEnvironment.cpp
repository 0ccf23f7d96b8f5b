#include "NullOperationEnvironment.hpp"

#include <thread>

void
QuietOperationEnvironment::Sleep(std::chrono::nanoseconds duration) noexcept
{
  std::this_thread::sleep_for(
    std::chrono::duration_cast<std::chrono::milliseconds>(duration));
}
