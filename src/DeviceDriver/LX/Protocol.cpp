#include "Protocol.hpp"
#include "Device/Port/DeviceTimeout.hpp"
#include "Device/Port/Port.hpp"

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace LX {

void
CommandMode(Port &port, OperationEnvironment &env)
{
  port.WriteByte(SYN);
  port.FlushUntilQuiet(env, 50ms, 200ms);

  for (unsigned i = 0;; ++i) {
    port.WriteByte(SYN);
    try {
      port.WaitForChar(ACK, env, 500ms);
      break;
    } catch (const DeviceTimeout &) {
      if (i >= 100)
        throw;
    }
  }

  port.FlushUntilQuiet(env, 200ms, 500ms);
}

void
SendSyncBurst(Port &port, [[maybe_unused]] OperationEnvironment &env)
{
  for (unsigned i = 0; i < 3; ++i) {
    port.WriteByte(SYN);
    std::this_thread::sleep_for(500ms);
  }
}

} // namespace LX
