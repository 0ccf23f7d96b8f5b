#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"

using namespace DriverUtil;

namespace {

using FlightMode = SwitchState::FlightMode;

/* "A"; "V","A"; or "V", any field, "A" */
bool
IsWindAccepted(NmeaFieldReader &r) noexcept
{
  const char first = r.ReadFirstChar();
  if (first == 'A')
    return true;
  if (first != 'V')
    return false;

  const char second = r.ReadFirstChar();
  if (second == 'A')
    return true;
  return r.ReadFirstChar() == 'A';
}

class ZanderDevice final : public AbstractDevice {
public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    const auto type = r.ReadView();
    double value;

    if (type == "$PZAN1") {
      if (r.ReadDouble(value))
        info.ProvideBaroAltitudeTrue(value);
      return true;
    }

    if (type == "$PZAN2") {
      if (r.ReadDouble(value))
        info.ProvideTrueAirspeed(value * KMH);
      if (r.ReadDouble(value))
        SetTotalEnergyVario(info, (value - 10000) * 0.01);
      return true;
    }

    if (type == "$PZAN3") {
      r.Skip(3);
      Angle direction;
      int speed = 0;
      const bool have_direction = r.ReadBearing(direction);
      if (!r.ReadInt(speed) || !have_direction)
        return false;
      if (IsWindAccepted(r))
        SetExternalWind(info, {direction, speed * KMH});
      return true;
    }

    if (type == "$PZAN4") {
      if (r.ReadDouble(value))
        info.settings.ProvideMacCready(value, info.clock);
      return true;
    }

    if (type == "$PZAN5") {
      const auto mode = r.ReadView();
      info.switch_state.flight_mode = mode == "SF"
        ? FlightMode::CRUISE
        : mode == "VA" ? FlightMode::CIRCLING : FlightMode::UNKNOWN;
      return true;
    }

    return false;
  }
};

} // namespace

std::unique_ptr<Device>
CreateZanderDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<ZanderDevice>();
}
