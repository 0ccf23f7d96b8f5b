#include "Drivers.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/NMEA/Format.hpp"
#include "Device/NMEA/Writer.hpp"
#include "Device/Port/Port.hpp"
#include "FlightDataBlackboard/ApplyExternalSettings.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "GeodataTypes/Waypoint.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

class CaiLNavDevice final : public AbstractDevice {
  Port &port;

public:
  explicit CaiLNavDevice(Port &_port) noexcept :port(_port) {}

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override {
    NullOperationEnvironment env;
    char buffer[100];

    if (FormatGPRMC(buffer, sizeof(buffer), basic))
      PortWriteNMEA(port, buffer, env);

    const GeoPoint here = basic.location_available
      ? basic.location : GeoPoint::Invalid();
    const GeoPoint &target =
      calculated.task_stats.current_leg.location_remaining;
    if (FormatGPRMB(buffer, sizeof(buffer), here, target, ""))
      PortWriteNMEA(port, buffer, env);

    if (target.IsValid()) {
      /* the record holds the target's position only: its elevation
         comes with the active waypoint */
      int elevation = 0;
      if (const auto waypoint = get_active_waypoint())
        elevation = static_cast<int>(std::lround(waypoint->elevation));
      std::snprintf(buffer, sizeof(buffer), "$PCAIB,%04d,%04u\r\n",
                    elevation, 256u);
      port.FullWrite(buffer, env, 1s);
    }
  }
};

} // namespace

std::unique_ptr<Device>
CreateCaiLNavDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<CaiLNavDevice>(port);
}
