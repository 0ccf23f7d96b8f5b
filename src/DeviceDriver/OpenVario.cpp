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

/* 1/g: m/s² to g */
constexpr double INVERSE_G = 0.1019367991845056;

/* half of π/180: the mean of two samples in °/s, as rad/s */
constexpr double HALF_DEGREE = 0.008726646259971648;

class OpenVarioDevice final : public AbstractDevice {
  Port &port;

  double mac_cready = 1.0;
  bool mac_cready_known = false;
  double bugs = 1.0;
  bool bugs_known = false;
  double overload = 1.0;
  bool overload_known = false;

  PolarCoefficients ideal_sent{}, real_sent{};
  bool ideal_sent_known = false, real_sent_known = false;

  double previous_acceleration[3]{};
  double previous_rates[3]{};

public:
  explicit OpenVarioDevice(Port &_port) noexcept :port(_port) {}

  bool PutMacCready(double mc, OperationEnvironment &env) override {
    mac_cready = mc;
    mac_cready_known = true;
    SendMacCready(env);
    return true;
  }

  bool PutBugs(double value, OperationEnvironment &env) override {
    bugs = value;
    bugs_known = true;
    Send(env, "POV,C,BU,%0.2f", bugs);
    return true;
  }

  bool PutBallast(double, double value, OperationEnvironment &env) override {
    overload = value;
    overload_known = true;
    Send(env, "POV,C,WL,%1.3f", overload);
    return true;
  }

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;

  bool ParseNMEA(const char *line, NMEAInfo &info) override;

private:
  template<typename... Args>
  void Send(OperationEnvironment &env, const char *format, Args... args) {
    WriteFormattedNMEA<160>(port, env, format, args...);
  }

  void SendMacCready(OperationEnvironment &env) {
    Send(env, "POV,C,MC,%0.2f", mac_cready);
  }

  void SendPolar(OperationEnvironment &env, char which,
                 const PolarCoefficients &p) {
    Send(env, "POV,C,%cPO,%f,%f,%f", which, p.a, p.b, p.c);
  }

  void SendNotAvailable(OperationEnvironment &env, std::string_view name) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "POV,C,NA,%.*s",
                  int(std::min<std::size_t>(name.size(), 9)), name.data());
    PortWriteNMEA(port, buffer, env);
  }

  void Answer(std::string_view name);
  void ParseAcceleration(NmeaFieldReader &r, double x, NMEAInfo &info);
  void ParseRates(NmeaFieldReader &r, double x, NMEAInfo &info);
};

static bool
SameCoefficients(const PolarCoefficients &a,
                 const PolarCoefficients &b) noexcept
{
  return a.a == b.a && a.b == b.b && a.c == b.c;
}

void
OpenVarioDevice::OnCalculatedUpdate(const MoreData &,
                                    const DerivedInfo &calculated)
{
  NullOperationEnvironment env;
  const auto &polar = calculated.glide_polar_task;

  const auto &ideal = polar.GetIdealPolar();
  if (!ideal_sent_known || !SameCoefficients(ideal, ideal_sent)) {
    SendPolar(env, 'I', ideal);
    ideal_sent = ideal;
    ideal_sent_known = true;
  }

  const auto &real = polar.GetCoefficients();
  if (!real_sent_known || !SameCoefficients(real, real_sent)) {
    SendPolar(env, 'R', real);
    real_sent = real;
    real_sent_known = true;
  }

  if (!mac_cready_known) {
    mac_cready = polar.GetMC();
    mac_cready_known = true;
    SendMacCready(env);
  }
}

void
OpenVarioDevice::Answer(std::string_view name)
{
  NullOperationEnvironment env;
  if (name == "WL") {
    if (overload_known)
      Send(env, "POV,C,WL,%1.3f", overload);
    else
      SendNotAvailable(env, name);
  } else if (name == "BU") {
    if (bugs_known)
      Send(env, "POV,C,BU,%0.2f", bugs);
    else
      SendNotAvailable(env, name);
  } else if (name == "MC") {
    if (mac_cready_known)
      SendMacCready(env);
    else
      SendNotAvailable(env, name);
  } else if (name == "IPO") {
    if (ideal_sent_known)
      SendPolar(env, 'I', ideal_sent);
    else
      SendNotAvailable(env, name);
  } else if (name == "RPO") {
    if (real_sent_known)
      SendPolar(env, 'R', real_sent);
    else
      SendNotAvailable(env, name);
  }
}

void
OpenVarioDevice::ParseAcceleration(NmeaFieldReader &r, double x,
                                   NMEAInfo &info)
{
  double y = 0, z = 0;
  const bool have_y = r.ReadDouble(y);
  const bool have_z = r.ReadDouble(z);
  if (!have_y || !have_z)
    return;

  const double current[3]{x, y, z};
  double sum = 0;
  for (unsigned i = 0; i < 3; ++i) {
    const double mean = (current[i] + previous_acceleration[i]) / 2;
    sum += mean * mean;
    previous_acceleration[i] = current[i];
  }
  SetGLoad(info, std::sqrt(sum) * INVERSE_G);
}

void
OpenVarioDevice::ParseRates(NmeaFieldReader &r, double x, NMEAInfo &info)
{
  double y = 0, z = 0;
  const bool have_y = r.ReadDouble(y);
  const bool have_z = r.ReadDouble(z);
  if (!have_y || !have_z)
    return;

  auto &rates = info.rotation_rates;
  rates.roll_rate = (previous_rates[0] + x) * HALF_DEGREE;
  rates.pitch_rate = (previous_rates[1] + y) * HALF_DEGREE;
  rates.yaw_rate = (previous_rates[2] + z) * HALF_DEGREE;
  rates.available = true;
  rates.real = true;
  previous_rates[0] = x;
  previous_rates[1] = y;
  previous_rates[2] = z;
}

bool
OpenVarioDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  if (r.ReadView() != "$POV")
    return false;

  while (!r.IsEnd()) {
    const auto code = r.ReadView();
    if (code.size() != 1)
      break;

    if (code == "?") {
      for (unsigned i = 0; i < 10; ++i) {
        const auto name = r.ReadView();
        if (name.empty())
          break;
        Answer(name);
      }
      continue;
    }

    double value;
    if (!r.ReadDouble(value))
      break;

    switch (code.front()) {
    case 'A':
      ParseAcceleration(r, value, info);
      break;
    case 'E':
      SetTotalEnergyVario(info, value);
      break;
    case 'G':
      ParseRates(r, value, info);
      break;
    case 'H':
      SetHumidity(info, value);
      break;
    case 'P':
      SetStaticPressure(info, AtmosphericPressure::HectoPascal(value));
      break;
    case 'Q':
      SetDynamicPressure(info, AtmosphericPressure::Pascal(value));
      break;
    case 'R':
      SetPitotPressure(info, AtmosphericPressure::HectoPascal(value));
      break;
    case 'S':
      info.ProvideTrueAirspeed(value * KMH);
      break;
    case 'T':
      SetTemperatureCelsius(info, value);
      break;
    case 'V':
      SetVoltage(info, value);
      break;
    }
  }

  return true;
}

} // namespace

std::unique_ptr<Device>
CreateOpenVarioDevice(const DeviceConfig &, Port &port)
{
  return std::make_unique<OpenVarioDevice>(port);
}
