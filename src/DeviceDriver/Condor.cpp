#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"

using namespace DriverUtil;

namespace {

class CondorDevice final : public AbstractDevice {
  /* Condor before version 3 sends where the wind blows to */
  const bool reverse_wind;

public:
  explicit CondorDevice(bool _reverse_wind) noexcept
    :reverse_wind(_reverse_wind) {}

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    if (r.ReadView() != "$LXWP0")
      return false;

    r.Skip();

    double airspeed = 0;
    const bool have_airspeed = r.ReadDouble(airspeed);

    double value;
    if (r.ReadDouble(value))
      info.ProvideBaroAltitudeTrue(value);

    /* after the altitude: the indicated airspeed derives from it */
    if (have_airspeed)
      info.ProvideTrueAirspeed(airspeed * KMH);

    if (r.ReadDouble(value))
      SetTotalEnergyVario(info, value);
    r.Skip(6);

    SpeedVector wind;
    if (r.ReadBearingAndSpeed(wind)) {
      if (reverse_wind)
        wind.bearing = (wind.bearing + Angle::HalfCircle()).AsBearing();
      SetExternalWind(info, wind);
    }
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateCondorDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<CondorDevice>(true);
}

std::unique_ptr<Device>
CreateCondor3Device(const DeviceConfig &, Port &)
{
  return std::make_unique<CondorDevice>(false);
}
