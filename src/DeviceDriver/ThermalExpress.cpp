#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"

using namespace DriverUtil;

namespace {

class ThermalExpressDevice final : public AbstractDevice {
public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    NmeaFieldReader r{line};
    if (r.ReadView() != "$TXP")
      return false;

    double value;
    if (ReadInRange(r, value, -10000, 10000))
      info.ProvideBaroAltitudeTrue(value);
    if (ReadInRange(r, value, -5000, 5000))
      SetTotalEnergyVario(info, value * 0.01);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateThermalExpressDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<ThermalExpressDevice>();
}
