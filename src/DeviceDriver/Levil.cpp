#include "Levil.hpp"
#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <atomic>

using namespace DriverUtil;

namespace {

/* the device is broken for the whole run, not just for one slot */
std::atomic_bool hardware_error{false};

class LevilDevice final : public AbstractDevice {
public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (hardware_error)
      return false;

    NmeaFieldReader r{line};
    const auto type = r.ReadView();
    if (type == "$RPYL")
      return ParseLevilRPYL(r, info, hardware_error);
    if (type == "$APENV1")
      return ParseLevilAPENV1(r, info);
    return false;
  }
};

} // namespace

bool
ParseLevilRPYL(NmeaFieldReader &r, NMEAInfo &info,
               std::atomic_bool &error_seen) noexcept
{
  int roll, pitch, heading, unused1, unused2, g_load, error;
  if (!r.ReadInt(roll) || !r.ReadInt(pitch) || !r.ReadInt(heading) ||
      !r.ReadInt(unused1) || !r.ReadInt(unused2) || !r.ReadInt(g_load) ||
      !r.ReadInt(error))
    return false;

  if (error != 0 && !error_seen.exchange(true))
    LogString("Levil AHRS: hardware error !");

  SetBank(info, Angle::Degrees(roll * 0.1));
  SetPitch(info, Angle::Degrees(pitch * 0.1));
  SetHeading(info, Angle::Degrees(heading * 0.1));
  SetGLoad(info, g_load * 0.001);
  return true;
}

bool
ParseLevilAPENV1(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  int ias, altitude, last;
  if (!r.ReadInt(ias) || !r.ReadInt(altitude))
    return false;
  r.Skip(3);
  if (!r.ReadInt(last))
    return false;

  const double altitude_m = altitude * FEET;
  info.ProvidePressureAltitude(altitude_m);
  info.ProvideIndicatedAirspeedWithAltitude(ias * KNOTS, altitude_m);
  return true;
}

bool
HasLevilHardwareError() noexcept
{
  return hardware_error;
}

void
ResetLevilHardwareError() noexcept
{
  hardware_error = false;
}

std::unique_ptr<Device>
CreateLevilDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<LevilDevice>();
}
