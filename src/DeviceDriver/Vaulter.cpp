#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/NMEA/Writer.hpp"


using namespace DriverUtil;

namespace {

using FlightMode = SwitchState::FlightMode;

class VaulterDevice final : public AbstractDevice {
  Port &port;

public:
  explicit VaulterDevice(Port &_port) noexcept :port(_port) {}

  bool PutMacCready(double mc, OperationEnvironment &env) override {
    Send(env, "PITV1,MC=%0.2f", mc);
    return true;
  }

  bool PutBallast(double fraction, double, OperationEnvironment &env) override {
    Send(env, "PITV1,WL=%0.2f", fraction + 1);
    return true;
  }

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    const auto type = r.ReadView();
    if (type == "$PITV3")
      return ParsePITV3(r, info);
    if (type == "$PITV4")
      return ParsePITV4(r, info);
    if (type == "$PITV5")
      return ParsePITV5(r, info);
    return false;
  }

private:
  void Send(OperationEnvironment &env, const char *format, double value) {
    WriteFormattedNMEA<32>(port, env, format, value);
  }

  static bool ParsePITV3(NmeaFieldReader &r, NMEAInfo &info) noexcept {
    double value;
    if (r.ReadDouble(value))
      SetBank(info, Angle::Degrees(value));
    if (r.ReadDouble(value))
      SetPitch(info, Angle::Degrees(value));
    Angle heading;
    if (r.ReadBearing(heading))
      SetHeading(info, heading);
    if (r.ReadDouble(value))
      info.ProvideIndicatedAirspeed(value);
    if (r.ReadDouble(value))
      SetGLoad(info, value);
    return true;
  }

  static bool ParsePITV4(NmeaFieldReader &r, NMEAInfo &info) noexcept {
    double value;
    if (r.ReadDouble(value))
      SetTotalEnergyVario(info, value);
    return true;
  }

  static bool ParsePITV5(NmeaFieldReader &r, NMEAInfo &info) noexcept {
    double speed = 0;
    const bool have_speed = r.ReadDouble(speed);
    Angle direction;
    if (r.ReadBearing(direction) && have_speed)
      SetExternalWind(info, {direction, speed});
    r.Skip(2);

    int mode;
    if (r.ReadInt(mode)) {
      if (mode == 0)
        info.switch_state.flight_mode = FlightMode::CIRCLING;
      else if (mode == 1)
        info.switch_state.flight_mode = FlightMode::CRUISE;
    }

    double mc;
    if (r.ReadDouble(mc))
      info.settings.ProvideMacCready(mc, info.clock);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateVaulterDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<VaulterDevice>(port);
}
