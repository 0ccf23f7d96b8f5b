#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/NMEA/Writer.hpp"


using namespace DriverUtil;

namespace {

using FlightMode = SwitchState::FlightMode;

class LarusDevice final : public AbstractDevice {
  Port &port;

public:
  explicit LarusDevice(Port &_port) noexcept :port(_port) {}

  bool PutMacCready(double mc, OperationEnvironment &env) override {
    return Send(env, "PLARS,H,MC,%0.1f", mc);
  }

  bool PutBugs(double bugs, OperationEnvironment &env) override {
    return Send(env, "PLARS,H,BUGS,%0.0f", (1 - bugs) * 100);
  }

  bool PutBallast(double fraction, double, OperationEnvironment &env) override {
    return Send(env, "PLARS,H,BAL,%0.3f", fraction);
  }

  bool PutQNH(const AtmosphericPressure &qnh,
              OperationEnvironment &env) override {
    return Send(env, "PLARS,H,QNH,%0.1f", qnh.GetHectoPascal());
  }

  bool ParseNMEA(const char *line, NMEAInfo &info) override;

private:
  bool Send(OperationEnvironment &env, const char *format, double value) {
    WriteFormattedNMEA<64>(port, env, format, value);
    return true;
  }
};

bool
ParseAttitude(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  double value;
  if (ReadInRange(r, value, -180, 180))
    SetBank(info, Angle::Degrees(value));
  if (ReadInRange(r, value, -90, 90))
    SetPitch(info, Angle::Degrees(value));
  if (ReadInRange(r, value, 0, 360))
    SetHeading(info, Angle::Degrees(value));
  return true;
}

bool
ParseBattery(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  double value;
  if (ReadInRange(r, value, 0, 25))
    SetVoltage(info, value);
  if (r.ReadDouble(value))
    SetTemperatureCelsius(info, value);
  return true;
}

bool
ParseFirmware(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  info.device.product = "Larus";

  const auto version = r.ReadView();
  char buffer[16];
  std::size_t n = 0;
  for (char ch : version) {
    if (n + 1 >= sizeof(buffer))
      break;
    if (static_cast<unsigned char>(ch) < 0x80)
      buffer[n++] = ch;
  }
  buffer[n] = 0;
  info.device.software_version = buffer;
  return true;
}

bool
ParseSetting(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  if (r.ReadView() != "L")
    return false;

  const auto name = r.ReadView();
  auto &settings = info.settings;
  double value;
  if (name == "MC") {
    if (r.ReadDouble(value))
      settings.ProvideMacCready(value, info.clock);
  } else if (name == "BUGS") {
    if (r.ReadDouble(value))
      settings.ProvideBugs(1 - value * 0.01, info.clock);
  } else if (name == "BAL") {
    if (r.ReadDouble(value))
      settings.ProvideBallastFraction(value, info.clock);
  } else if (name == "QNH") {
    if (r.ReadDouble(value))
      settings.ProvideQNH(AtmosphericPressure::HectoPascal(value), info.clock);
  } else if (name == "CIR") {
    int mode;
    if (r.ReadInt(mode))
      info.switch_state.flight_mode =
        mode == 1 ? FlightMode::CIRCLING : FlightMode::CRUISE;
  } else
    return false;

  return true;
}

bool
ParseVario(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  double value;
  if (r.ReadDouble(value))
    SetTotalEnergyVario(info, value);
  r.Skip();

  double altitude = 0;
  const bool have_altitude = r.ReadDouble(altitude);
  if (have_altitude)
    info.ProvidePressureAltitude(altitude);

  if (r.ReadDouble(value)) {
    /* without the altitude of this sentence, the record's own */
    if (have_altitude)
      info.ProvideTrueAirspeedWithAltitude(value * KMH, altitude);
    else
      info.ProvideTrueAirspeed(value * KMH);
  }

  if (r.ReadDouble(value))
    SetGLoad(info, value);
  return true;
}

bool
ParseWind(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  double direction = 0, speed = 0;
  const bool have_direction = ReadInRange(r, direction, 0, 360);
  const bool have_speed = r.ReadDouble(speed);
  const auto kind = r.ReadView();
  if (kind != "A" && kind != "I")
    return false;

  if (have_direction && have_speed) {
    const SpeedVector wind{Angle::Degrees(direction).AsBearing(),
                           speed * KMH};
    if (kind == "A")
      SetExternalWind(info, wind);
    else
      SetInstantaneousWind(info, wind);
  }
  return true;
}

bool
LarusDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  const auto type = r.ReadView();

  if (type == "$HCHDT") {
    double heading;
    const bool have_heading = ReadInRange(r, heading, 0, 360);
    if (r.ReadView() == "T" && have_heading)
      SetHeading(info, Angle::Degrees(heading));
    return true;
  }

  if (type.size() < 6 || !type.starts_with("$PLAR"))
    return false;

  switch (type[5]) {
  case 'A':
    return ParseAttitude(r, info);
  case 'B':
    return ParseBattery(r, info);
  case 'D':
    return true;
  case 'F':
    return ParseFirmware(r, info);
  case 'S':
    return ParseSetting(r, info);
  case 'V':
    return ParseVario(r, info);
  case 'W':
    return ParseWind(r, info);
  }

  return false;
}

} // namespace

std::unique_ptr<Device>
CreateLarusDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<LarusDevice>(port);
}
