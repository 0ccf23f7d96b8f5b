#include "Drivers.hpp"
#include "Internal.hpp"
#include "Device/Interface/AbstractDevice.hpp"
#include "Device/Port/Port.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

using namespace DriverUtil;

namespace {

using namespace std::chrono_literals;

/* the protocol version this side speaks */
constexpr unsigned OWN_PROTOCOL_VERSION = 2;

class XVCDevice final : public AbstractDevice {
  Port &port;

  unsigned countdown = 5;
  unsigned version = 0;
  bool enabled = false, seen = false;

public:
  explicit XVCDevice(Port &_port) noexcept :port(_port) {}

  void LinkTimeout() override {
    countdown = 5;
    version = 0;
    enabled = seen = false;
  }

  bool EnableNMEA(OperationEnvironment &) override {
    enabled = true;
    return true;
  }

  void OnSysTicker() override;

  bool PutMacCready(double mc, OperationEnvironment &env) override {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "!g,m%u\r",
                  unsigned(std::lround(mc / KNOTS * 10)));
    port.FullWrite(buffer, env, 100ms);
    return true;
  }

  bool PutBugs(double bugs, OperationEnvironment &env) override {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "!g,u%u\r",
                  unsigned(bugs * 100 + 0.5));
    port.FullWrite(buffer, env, 100ms);
    return true;
  }

  bool PutBallast(double fraction, double, OperationEnvironment &env) override {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "!g,b%.3f\r", fraction * 10);
    port.FullWrite(buffer, env, 2s);
    return true;
  }

  bool PutQNH(const AtmosphericPressure &qnh,
              OperationEnvironment &env) override {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "!g,q%u\r",
                  std::min(unsigned(qnh.GetHectoPascal() + 0.5), 2000u));
    port.FullWrite(buffer, env, 2s);
    return true;
  }

  bool ParseNMEA(const char *line, NMEAInfo &info) override;

private:
  bool ParseXCV(NmeaFieldReader &r, NMEAInfo &info) noexcept;
  bool ParsePXCV(NmeaFieldReader &r, NMEAInfo &info) noexcept;
};

void
XVCDevice::OnSysTicker()
{
  if (countdown > 0 && enabled && seen && version == 0) {
    --countdown;

    char text[32];
    std::snprintf(text, sizeof(text), "zpl,%s,%u", "version",
                  OWN_PROTOCOL_VERSION);
    char buffer[48];
    std::snprintf(buffer, sizeof(buffer), "!%s*%02X\r\n", text,
                  NmeaChecksum(text));
    try {
      NullOperationEnvironment env;
      port.FullWrite(buffer, env, 100ms);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "XCVario version query failed");
    }
  }

  /* no answer: an instrument that only speaks the first version */
  if (countdown == 0 && version == 0)
    version = 1;
}

bool
XVCDevice::ParseXCV(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  const auto name = r.ReadView();
  if (name == "bal-water") {
    double litres;
    if (r.ReadDouble(litres))
      info.settings.ProvideBallastLitres(litres, info.clock);
  } else if (name == "version") {
    unsigned n;
    if (r.ReadUnsigned(n))
      version = std::min(n, OWN_PROTOCOL_VERSION);
  }
  return true;
}

bool
XVCDevice::ParsePXCV(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  seen = true;
  if (version == 0)
    /* the layout depends on the version: wait for it */
    return true;

  auto &settings = info.settings;
  double value;
  if (r.ReadDouble(value))
    SetTotalEnergyVario(info, value);
  if (r.ReadDouble(value))
    settings.ProvideMacCready(value, info.clock);
  if (r.ReadDouble(value))
    settings.ProvideBugs(1 - std::clamp(value, 0., 30.) * 0.01, info.clock);
  if (version == 1) {
    if (r.ReadDouble(value))
      settings.ProvideBallastOverload(value, info.clock);
  } else
    r.Skip();

  ReadFlightMode(r, info);

  if (r.ReadDouble(value))
    SetTemperatureCelsius(info, value);
  if (r.ReadDouble(value))
    settings.ProvideQNH(AtmosphericPressure::HectoPascal(value), info.clock);
  if (r.ReadDouble(value))
    SetStaticPressure(info, AtmosphericPressure::HectoPascal(value));
  if (r.ReadDouble(value))
    SetDynamicPressure(info, AtmosphericPressure::Pascal(value));
  if (r.ReadDouble(value))
    SetBank(info, Angle::Degrees(value));
  if (r.ReadDouble(value))
    SetPitch(info, Angle::Degrees(value));

  double g;
  if (ReadGLoad3(r, g))
    SetGLoad(info, g);
  return true;
}

bool
XVCDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  const auto type = r.ReadView();
  if (type == "!xcv")
    return ParseXCV(r, info);
  if (type == "$PXCV")
    return ParsePXCV(r, info);
  return false;
}

} // namespace

std::unique_ptr<Device>
CreateXCVarioDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<XVCDevice>(port);
}
