#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Port/Port.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace DriverUtil;

namespace {

using namespace std::chrono_literals;

class B50Device final : public AbstractDevice {
  Port &port;

public:
  explicit B50Device(Port &_port) noexcept :port(_port) {}

  bool PutMacCready(double mc, OperationEnvironment &env) override {
    return Send(env, "!g,m%u\r", unsigned(std::lround(mc / KNOTS * 10)));
  }

  bool PutBugs(double bugs, OperationEnvironment &env) override {
    return Send(env, "!g,u%u\r", unsigned(bugs * 100 + 0.5));
  }

  bool PutBallast(double fraction, double, OperationEnvironment &env) override {
    return Send(env, "!g,b%u\r", unsigned(fraction * 10 + 0.5));
  }

  bool ParseNMEA(const char *line, NMEAInfo &info) override {
    if (!VerifyNmeaChecksum(line))
      return false;

    NmeaFieldReader r{line};
    if (r.ReadView() != "$PBB50")
      return false;

    auto &settings = info.settings;
    double value;

    double tas = 0;
    const bool have_tas = r.ReadDouble(tas);
    if (r.ReadDouble(value))
      SetTotalEnergyVario(info, value * KNOTS);
    if (r.ReadDouble(value))
      settings.ProvideMacCready(value * KNOTS, info.clock);

    double ias_squared;
    if (r.ReadDouble(ias_squared) && ias_squared >= 0) {
      if (have_tas)
        SetBothAirspeeds(info, tas * KNOTS, std::sqrt(ias_squared) * KNOTS);
    } else if (have_tas)
      info.ProvideTrueAirspeed(tas * KNOTS);

    if (r.ReadDouble(value))
      settings.ProvideBugs(1 - std::clamp(value, 0., 30.) * 0.01, info.clock);
    if (r.ReadDouble(value))
      settings.ProvideBallastOverload(value, info.clock);

    ReadFlightMode(r, info);

    if (r.ReadDouble(value))
      SetTemperatureCelsius(info, value);
    return true;
  }

private:
  bool Send(OperationEnvironment &env, const char *format, unsigned value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), format, value);
    port.FullWrite(buffer, env, 100ms);
    return true;
  }
};

} // namespace

std::unique_ptr<Device>
CreateB50Device(const DeviceConfig &, Port &port)
{
  return std::make_unique<B50Device>(port);
}
