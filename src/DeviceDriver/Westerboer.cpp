#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Port/Port.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace DriverUtil;

namespace {

using namespace std::chrono_literals;
using FlightMode = SwitchState::FlightMode;

class WesterboerDevice final : public AbstractDevice {
  Port &port;

public:
  explicit WesterboerDevice(Port &_port) noexcept :port(_port) {}

  bool PutMacCready(double mc, OperationEnvironment &env) override {
    /* tenths of m/s, the instrument takes at most 6 m/s */
    const unsigned value = std::min(unsigned(mc * 10 + 0.5), 60u);
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "$PWES4,,%02u,,,,,,,", value);
    SendRaw(buffer, env);
    return true;
  }

  bool PutBugs(double bugs, OperationEnvironment &env) override {
    const unsigned value = 100 - std::min(unsigned(bugs * 100), 100u);
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "$PWES4,,,,,%02u,,,,", value);
    SendRaw(buffer, env);
    return true;
  }

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    static constexpr Sentence sentences[] = {
      {"$PWES0", ParsePWES0},
      {"$PWES1", ParsePWES1},
    };
    return ParseSentence(line, info, sentences);
  }

private:
  void SendRaw(char *buffer, OperationEnvironment &env) {
    AppendNmeaChecksum(buffer);
    std::string line{buffer};
    line += "\r\n";
    port.FullWrite(line, env, 100ms);
  }

  static bool ParsePWES0(NmeaFieldReader &r, NMEAInfo &info) noexcept {
    double value;
    r.Skip();
    if (ReadInRange(r, value, -999, 999))
      SetTotalEnergyVario(info, value * 0.1);
    if (ReadInRange(r, value, -999, 999))
      SetNettoVario(info, value * 0.1);
    r.Skip(2);
    if (ReadInRange(r, value, 0, 99999))
      info.ProvidePressureAltitude(value);
    if (ReadInRange(r, value, 0, 99999))
      info.ProvideBaroAltitudeTrue(value);

    double ias = 0, tas = 0;
    const bool have_ias = ReadInRange(r, ias, 0, 9999.99);
    const bool have_tas = ReadInRange(r, tas, 0, 9999);
    if (have_ias && have_tas)
      SetBothAirspeeds(info, tas * 0.1 * KMH, ias * 0.1 * KMH);
    else if (have_tas)
      info.ProvideTrueAirspeed(tas * 0.1 * KMH);

    if (ReadInRange(r, value, 0, 999))
      SetVoltage(info, value * 0.1);
    if (ReadInRange(r, value, -999, 999))
      SetTemperatureCelsius(info, value * 0.1);
    return true;
  }

  static bool ParsePWES1(NmeaFieldReader &r, NMEAInfo &info) noexcept {
    auto &settings = info.settings;
    double value;
    r.Skip();
    if (r.ReadDouble(value))
      settings.ProvideMacCready(value * 0.1, info.clock);

    info.switch_state.flight_mode = FlightMode::UNKNOWN;
    ReadFlightMode(r, info, {.cruise = 1, .circling = 0});

    r.Skip(3);
    if (r.ReadDouble(value))
      settings.ProvideWingLoading(value * 0.1, info.clock);
    if (r.ReadDouble(value))
      settings.ProvideBugs((100 - value) * 0.01, info.clock);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateWesterboerDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<WesterboerDevice>(port);
}
