#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"

using namespace DriverUtil;

namespace {

class LoEFGRENDevice final : public AbstractDevice {
public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    if (r.ReadView() != "$PLOF")
      return false;

    double value;
    if (r.ReadDouble(value))
      SetTotalEnergyVario(info, value * 0.01);
    if (r.ReadDouble(value))
      info.ProvideIndicatedAirspeed(value * KMH);
    if (r.ReadDouble(value))
      SetTemperatureCelsius(info, value * 0.1);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateLoEFGRENDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<LoEFGRENDevice>();
}
