#include "Drivers.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/OS/OperationEnvironment.hpp"

#include <chrono>

namespace {

using namespace std::chrono_literals;

class CaiGpsNavDevice final : public AbstractDevice {
  Port &port;

public:
  explicit CaiGpsNavDevice(Port &_port) noexcept :port(_port) {}

  bool EnableNMEA(OperationEnvironment &env) override {
    /* Ctrl-C leaves whatever mode the unit is in */
    const std::byte ctrl_c{0x03};
    port.FullWrite(std::span{&ctrl_c, 1}, env, 100ms);
    env.Sleep(200ms);
    port.FullWrite("NMEA\r", env, 100ms);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateCaiGpsNavDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<CaiGpsNavDevice>(port);
}
