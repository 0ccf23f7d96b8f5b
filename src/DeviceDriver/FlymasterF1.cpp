#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/NMEA/Writer.hpp"

using namespace DriverUtil;

namespace {

class FlymasterF1Device final : public AbstractDevice {
  Port &port;

public:
  explicit FlymasterF1Device(Port &_port) noexcept :port(_port) {}

  bool EnableNMEA(OperationEnvironment &env) override {
    PortWriteNMEA(port, "PFMNAV,", env);
    return true;
  }

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    if (r.ReadView() != "$VARIO")
      return false;

    double value;
    if (r.ReadDouble(value))
      SetStaticPressure(info, AtmosphericPressure::HectoPascal(value));
    if (r.ReadDouble(value))
      SetTotalEnergyVario(info, value * 0.1);

    double battery1 = 0, battery2 = 0;
    unsigned which;
    const bool have_1 = r.ReadDouble(battery1);
    const bool have_2 = r.ReadDouble(battery2);
    if (r.ReadUnsigned(which) && have_1 && have_2 &&
        (which == 1 || which == 2))
      SetVoltage(info, which == 1 ? battery1 : battery2);

    if (r.ReadDouble(value))
      SetTemperatureCelsius(info, value);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateFlymasterF1Device(const DeviceConfig &, Port &port)
{
  return std::make_unique<FlymasterF1Device>(port);
}
