#include "PortServices.hpp"
#include "Device/Port/OpenPort.hpp"
#include "Device/Port/Port.hpp"

std::unique_ptr<Port>
EventLoopPortServices::OpenPort(const DeviceConfig &config,
                                PortListener *listener, DataHandler &handler)
{
  return ::OpenPort(event_loop, cares, config, listener, handler);
}
