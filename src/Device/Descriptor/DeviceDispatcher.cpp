#include "DeviceDispatcher.hpp"
#include "DeviceDescriptor.hpp"
#include "Device/Manager/MultipleDevices.hpp"

bool
DeviceDispatcher::LineReceived(const char *line) noexcept
{
  for (unsigned i = 0; i < MultipleDevices::COUNT; ++i)
    if (i != index)
      devices[i].ForwardLine(line);

  return true;
}
