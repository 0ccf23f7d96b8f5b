#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"

using namespace DriverUtil;

namespace {

class LeonardoDevice final : public AbstractDevice {
public:
  bool ParseNMEA(const char *line, NMEAInfo &info) override;
};

void
ReadWind(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  SpeedVector wind;
  if (r.ReadSpeedAndBearing(wind))
    SetExternalWind(info, wind);
}

bool
ParseC(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  double value;
  if (r.ReadDouble(value))
    info.ProvideBaroAltitudeTrue(value);
  if (r.ReadDouble(value))
    SetTotalEnergyVario(info, value * 0.01);
  if (r.ReadDouble(value))
    info.ProvideTrueAirspeed(value * KMH);

  /* the short form ends here */
  if (r.IsEnd())
    return true;

  if (r.ReadDouble(value))
    SetNettoVario(info, value * 0.1);
  if (r.ReadDouble(value))
    SetTemperatureCelsius(info, value);
  r.Skip(5);
  ReadWind(r, info);
  return true;
}

bool
ParseD(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  double value;
  if (r.ReadDouble(value))
    SetTotalEnergyVario(info, value * 0.1);

  if (r.IsEnd())
    return true;

  if (r.ReadDouble(value))
    SetStaticPressure(info, AtmosphericPressure::Pascal(value));
  if (r.ReadDouble(value))
    SetNettoVario(info, value * 0.1);
  if (r.ReadDouble(value))
    info.ProvideTrueAirspeed(value * KMH);
  if (r.ReadDouble(value))
    SetTemperatureCelsius(info, value);
  return true;
}

bool
ParsePDGFTL1(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  double value;
  if (r.ReadDouble(value))
    info.ProvidePressureAltitude(value);
  if (r.ReadDouble(value))
    info.ProvideBaroAltitudeTrue(value);
  if (r.ReadDouble(value))
    SetTotalEnergyVario(info, value * 0.01);
  if (r.ReadDouble(value))
    SetNettoVario(info, value * 0.1);
  if (r.ReadDouble(value))
    info.ProvideIndicatedAirspeed(value * KMH);
  r.Skip();
  ReadWind(r, info);
  if (r.ReadDouble(value))
    SetVoltage(info, value * 0.01);
  return true;
}

bool
LeonardoDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  NmeaFieldReader r{line};
  const auto type = r.ReadView();
  if (type == "$C" || type == "$c")
    return ParseC(r, info);
  if (type == "$D" || type == "$d")
    return ParseD(r, info);
  if (type == "$PDGFTL1" || type == "$PDGFTTL")
    return ParsePDGFTL1(r, info);
  return false;
}

} // namespace

std::unique_ptr<Device>
CreateLeonardoDevice(const DeviceConfig &, Port &)
{
  return std::make_unique<LeonardoDevice>();
}
