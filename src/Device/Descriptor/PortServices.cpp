#include "PortServices.hpp"
#include "Device/Port/OpenPort.hpp"
#include "Device/Port/Port.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "Device/Serial/SerialPortDetection.hpp"

std::unique_ptr<Port>
EventLoopPortServices::OpenPort(const DeviceConfig &config,
                                PortListener *listener, DataHandler &handler)
{
  return ::OpenPort(event_loop, cares, config, listener, handler);
}

bool
EventLoopPortServices::IsPortPresent(const DeviceConfig &config) const noexcept
{
  return config.port_type != PortType::Serial ||
    SerialPortExists(config.path.c_str());
}
