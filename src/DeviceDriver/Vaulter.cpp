#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/NMEA/Writer.hpp"


using namespace DriverUtil;

namespace {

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
    static constexpr Sentence sentences[] = {
      {"$PITV3", ParsePITV3},
      {"$PITV4", ParsePITV4},
      {"$PITV5", ParsePITV5},
    };
    return ParseSentence(line, info, sentences);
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
    ReadFlightMode(r, info, {.cruise = 1, .circling = 0});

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
