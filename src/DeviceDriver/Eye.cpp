#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"

using namespace DriverUtil;

namespace {

bool
ParsePEYA(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  double value;
  if (r.ReadDouble(value))
    SetStaticPressure(info, AtmosphericPressure::HectoPascal(value));
  if (r.ReadDouble(value))
    SetPitotPressure(info, AtmosphericPressure::HectoPascal(value));
  if (r.ReadDouble(value))
    info.ProvidePressureAltitude(value);
  if (r.ReadDouble(value))
    info.settings.ProvideQNH(AtmosphericPressure::HectoPascal(value),
                             info.clock);

  SpeedVector wind;
  if (r.ReadBearingAndSpeed(wind))
    SetExternalWind(info, wind);

  if (r.ReadDouble(value))
    info.ProvideTrueAirspeed(value * KMH);
  if (r.ReadDouble(value))
    SetNoncompVario(info, value);
  if (r.ReadDouble(value))
    SetTemperatureCelsius(info, value);
  if (r.ReadDouble(value))
    SetHumidity(info, value);
  return true;
}

bool
ParsePEYI(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  double value;
  if (r.ReadDouble(value))
    SetBank(info, Angle::Degrees(value));
  if (r.ReadDouble(value))
    SetPitch(info, Angle::Degrees(value));
  r.Skip(3);

  double g;
  if (ReadGLoad3(r, g))
    SetGLoad(info, g);
  r.Skip();

  Angle heading;
  if (r.ReadBearing(heading))
    SetHeading(info, heading);
  return true;
}

class EyeDevice final : public AbstractDevice {
public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    static constexpr Sentence sentences[] = {
      {"$PEYA", ParsePEYA},
      {"$PEYI", ParsePEYI},
    };
    return ParseSentence(line, info, sentences);
  }
};

} // namespace

std::unique_ptr<Device>
CreateEyeDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<EyeDevice>();
}
