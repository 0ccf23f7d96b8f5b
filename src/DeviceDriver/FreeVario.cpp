#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/NMEA/Writer.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <cstdio>

using namespace DriverUtil;

namespace {

using FlightMode = SwitchState::FlightMode;

class FreeVarioDevice final : public AbstractDevice {
  Port &port;

public:
  explicit FreeVarioDevice(Port &_port) noexcept :port(_port) {}

  bool PutMacCready(double mc, OperationEnvironment &env) override {
    Send(env, "PFV,MCI,%0.2f", mc);
    return true;
  }

  bool PutBugs(double bugs, OperationEnvironment &env) override {
    Send(env, "PFV,BUG,%f", (1 - bugs) * 100);
    return true;
  }

  bool PutQNH(const AtmosphericPressure &qnh,
              OperationEnvironment &env) override {
    Send(env, "PFV,QNH,%f", qnh.GetHectoPascal());
    return true;
  }

  void OnSensorUpdate(const MoreData &basic) override {
    NullOperationEnvironment env;
    if (basic.total_energy_vario_available)
      Send(env, "PFV,VAR,%f", basic.total_energy_vario);
    Send(env, "PFV,VAN,%f", basic.netto_vario);
  }

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;

  bool ParseNMEA(const char *line, NMEAInfo &info) override;

private:
  template<typename... Args>
  void Send(OperationEnvironment &env, const char *format, Args... args) {
    WriteFormattedNMEA<80>(port, env, format, args...);
  }

  bool ParsePFV(NmeaFieldReader &r, NMEAInfo &info);
  bool ParsePOV(NmeaFieldReader &r);
};

void
FreeVarioDevice::OnCalculatedUpdate(const MoreData &basic,
                                    const DerivedInfo &calculated)
{
  NullOperationEnvironment env;

  double altitude = 0;
  if (basic.baro_altitude_available)
    altitude = basic.baro_altitude;
  else if (basic.gps_altitude_available)
    altitude = basic.gps_altitude;
  Send(env, "PFV,HIG,%f", altitude);

  if (calculated.altitude_agl_valid)
    Send(env, "PFV,HAG,%f", calculated.altitude_agl);

  if (basic.temperature_available)
    Send(env, "PFV,TEM,%f", basic.temperature - CELSIUS_OFFSET);

  Send(env, "PFV,TAS,%f", basic.true_airspeed * 3.6);

  if (basic.ground_speed_available)
    Send(env, "PFV,GRS,%f", basic.ground_speed * 3.6);
  else
    Send(env, "PFV,GRS,%d", -1);

  Send(env, "PFV,STF,%f", calculated.speed_to_fly * 3.6);
  Send(env, "PFV,MOD,%s", calculated.circling.circling ? "C" : "S");
  Send(env, "PFV,VAA,%f", calculated.average);

  if (basic.settings.mac_cready_available)
    Send(env, "PFV,MCE,%0.2f", basic.settings.mac_cready);
  if (basic.settings.qnh_available)
    Send(env, "PFV,QNH,%f", basic.settings.qnh.GetHectoPascal());
}

bool
FreeVarioDevice::ParsePFV(NmeaFieldReader &r, NMEAInfo &info)
{
  auto &settings = info.settings;
  NullOperationEnvironment env;
  bool applied = false;

  while (true) {
    const auto command = r.ReadView();
    if (command.empty())
      break;
    const auto sub = r.ReadView();
    if (sub.empty())
      break;

    const char c = command.front(), s = sub.front();
    const double held = settings.mac_cready_available
      ? settings.mac_cready : 0;
    double value;
    int integer;
    if (c == 'A' && s == 'S') {
      if (r.ReadInt(integer))
        Send(env, "PFV,ATT,%d", integer);
    } else if (c == 'B' && s == 'S') {
      if (r.ReadDouble(value))
        settings.ProvideBugs((100 - value) * 0.01, info.clock);
    } else if (c == 'F' && s == 'S') {
      info.switch_state.flight_mode = FlightMode::CRUISE;
    } else if (c == 'F' && s == 'C') {
      info.switch_state.flight_mode = FlightMode::CIRCLING;
    } else if (c == 'M' && s == 'U') {
      settings.ProvideMacCready(held > 4.9 ? 5 : held + 0.1, info.clock);
    } else if (c == 'M' && s == 'D') {
      settings.ProvideMacCready(held < 0.1 ? 0 : held - 0.1, info.clock);
    } else if (c == 'M' && s == 'S') {
      if (r.ReadDouble(value))
        settings.ProvideMacCready(value, info.clock);
    } else if (c == 'Q' && s == 'S') {
      if (r.ReadDouble(value))
        settings.ProvideQNH(AtmosphericPressure::HectoPascal(value),
                            info.clock);
    } else if (c == 'S' && s == 'S') {
      if (r.ReadInt(integer))
        Send(env, "PFV,MUT,%d", integer);
    } else
      continue;

    applied = true;
  }

  return applied;
}

bool
FreeVarioDevice::ParsePOV(NmeaFieldReader &r)
{
  NullOperationEnvironment env;
  while (!r.IsEnd()) {
    const auto letter = r.ReadView();
    const auto name = r.ReadView().substr(0, 3);
    if (letter == "C") {
      char buffer[16];
      std::snprintf(buffer, sizeof(buffer), "POV,C,%.*s",
                    int(name.size()), name.data());
      PortWriteNMEA(port, buffer, env);
    }
  }

  /* the generic parser sees the line as well */
  return false;
}

bool
FreeVarioDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  const auto type = r.ReadView();
  if (type == "$PFV")
    return ParsePFV(r, info);
  if (type == "$POV")
    return ParsePOV(r);
  return false;
}

} // namespace

std::unique_ptr<Device>
CreateFreeVarioDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<FreeVarioDevice>(port);
}
