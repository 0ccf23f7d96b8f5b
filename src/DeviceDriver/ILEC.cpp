#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"

using namespace DriverUtil;

namespace {

class ILECDevice final : public AbstractDevice {
public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    if (r.ReadView() != "$PILC" || r.ReadView() != "PDA1")
      return false;

    int altitude;
    if (r.ReadInt(altitude))
      info.ProvideBaroAltitudeTrue(altitude);

    double vario;
    if (r.ReadDouble(vario))
      SetTotalEnergyVario(info, vario);

    SpeedVector wind;
    if (r.ReadBearingAndSpeed(wind))
      SetExternalWind(info, wind);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateILECDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<ILECDevice>();
}
