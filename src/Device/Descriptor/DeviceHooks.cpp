#include "DeviceHooks.hpp"
#include "Foundation/OS/PluggableOperationEnvironment.hpp"

PluggableOperationEnvironment &
GetSharedBackgroundEnvironment() noexcept
{
  static PluggableOperationEnvironment env;
  return env;
}
