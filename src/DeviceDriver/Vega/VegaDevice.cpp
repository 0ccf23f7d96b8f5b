#include "VegaDevice.hpp"
#include "DeviceDriver/Drivers.hpp"
#include "DeviceDriver/Internal.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/OS/StatusMessage.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

using namespace DriverUtil;

namespace {

void
ReadSwitches(NmeaFieldReader &r, NMEAInfo &info) noexcept
{
  const unsigned in = r.ReadHex(0u), out = r.ReadHex(0u);
  auto &s = info.switch_state;
  s.raw_input = in;
  s.raw_output = out;

  using S = SwitchState;
  s.flight_mode = (out & 1) != 0 ? S::FlightMode::CIRCLING
                                 : S::FlightMode::CRUISE;

  if (out & 0x80)
    s.flap_position = S::FlapPosition::LANDING;
  else if (in & 0x2)
    s.flap_position = S::FlapPosition::NEUTRAL;
  else if (in & 0x4)
    s.flap_position = S::FlapPosition::NEGATIVE;
  else if (in & 0x1)
    s.flap_position = S::FlapPosition::POSITIVE;
  else
    s.flap_position = S::FlapPosition::UNKNOWN;

  if (in & 0x1000000)
    s.user_switch = S::UserSwitch::MIDDLE;
  else if (in & 0x800000)
    s.user_switch = S::UserSwitch::UP;
  else if (in & 0x2000000)
    s.user_switch = S::UserSwitch::DOWN;
  else
    s.user_switch = S::UserSwitch::UNKNOWN;

  if (in & 0x200000)
    s.airbrake_state = S::AirBrakeState::LOCKED;
  else if (in & 0x40)
    s.airbrake_state = S::AirBrakeState::NOT_LOCKED;
  else
    s.airbrake_state = S::AirBrakeState::UNKNOWN;
}

/** The rest of the sentence, 7-bit characters only, at most 255. */
std::string
MessageText(const NmeaFieldReader &r)
{
  std::string text;
  for (const char ch : r.Rest())
    if (static_cast<unsigned char>(ch) < 0x80 && ch != 0 && text.size() < 255)
      text.push_back(ch);
  return text;
}

} // namespace

void
VegaDevice::LinkTimeout()
{
  {
    const std::lock_guard lock{pdvmc_mutex};
    detected = false;
  }
  const std::lock_guard lock{settings_mutex};
  settings.clear();
}

bool
VegaDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  /* the Vega's own lines may come without a checksum; a damaged one
     must not change the record */
  if (std::strchr(line, '*') != nullptr && !VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  const auto type = r.ReadView();
  if (!type.starts_with("$PD"))
    return false;

  {
    const std::lock_guard lock{pdvmc_mutex};
    detected = true;
  }

  int i;
  double d;

  if (type == "$PDSWC") {
    if (r.ReadInt(i) &&
        info.settings.ProvideMacCready(i * 0.1, info.clock)) {
      const std::lock_guard lock{pdvmc_mutex};
      pdvmc.mc = unsigned(i);
    }
    ReadSwitches(r, info);
    if (r.ReadInt(i))
      SetVoltage(info, i * 0.1);
    return true;
  }

  if (type == "$PDAAV") {
    r.Skip(3);
    return true;
  }

  if (type == "$PDVSC") {
    r.Skip();
    const std::string name{r.ReadView()};
    int value = r.ReadInt(0);
    if (name == "ERROR")
      return true;
    if (name == "ToneDeadbandCruiseLow" || name == "ToneDeadbandCirclingLow")
      value = std::abs(value);
    {
      const std::lock_guard lock{settings_mutex};
      settings[name] = value;
    }
    settings_cond.notify_all();
    return true;
  }

  if (type == "$PDVDV") {
    if (r.ReadInt(i))
      SetTotalEnergyVario(info, i * 0.1);
    int ias_raw;
    const bool have_ias = r.ReadInt(ias_raw);
    const int ratio = r.ReadInt(1024);
    if (have_ias) {
      const double ias = ias_raw * 0.1;
      SetBothAirspeeds(info, ias * ratio / 1024., ias);
    }
    if (r.ReadInt(i))
      info.ProvidePressureAltitude(i);
    return true;
  }

  if (type == "$PDVDS") {
    const int x = r.ReadInt(0), z = r.ReadInt(0);
    r.Skip();
    const double stall = r.ReadDouble(0.);
    SetGLoad(info, std::sqrt(double(x) * x + double(z) * z) / 100);
    info.stall_ratio = stall;
    info.stall_ratio_available.Update(info.clock);
    if (r.ReadInt(i))
      SetNettoVario(info, i * 0.1);
    return true;
  }

  if (type == "$PDVVT") {
    if (r.ReadInt(i)) {
      info.temperature = i * 0.1;
      info.temperature_available.Update(info.clock);
    }
    if (r.ReadDouble(d))
      SetHumidity(info, d);
    return true;
  }

  if (type == "$PDVSD") {
    AddStatusMessage(MessageText(r).c_str());
    return true;
  }

  if (type == "$PDTSM") {
    r.Skip();
    AddStatusMessage("VEGA:", MessageText(r).c_str());
    return true;
  }

  return false;
}

void
VegaDevice::SendPDVMC(OperationEnvironment &env)
{
  PdvmcValues v;
  {
    const std::lock_guard lock{pdvmc_mutex};
    v = pdvmc;
  }
  WriteFormattedNMEA<64>(port, env, "PDVMC,%u,%u,%u,%d,%u", v.mc,
                         v.speed_to_fly, v.circling ? 1u : 0u,
                         v.terrain_altitude, v.qnh);
}

bool
VegaDevice::PutMacCready(double mc, OperationEnvironment &env)
{
  {
    const std::lock_guard lock{pdvmc_mutex};
    pdvmc.mc = unsigned(mc * 10 + 0.5);
  }
  SendPDVMC(env);
  return true;
}

bool
VegaDevice::PutQNH(const AtmosphericPressure &pres, OperationEnvironment &env)
{
  {
    const std::lock_guard lock{pdvmc_mutex};
    pdvmc.qnh = unsigned(pres.GetHectoPascal() * 10 + 0.5);
  }
  SendPDVMC(env);
  return true;
}

void
VegaDevice::OnCalculatedUpdate(const MoreData &, const DerivedInfo &calculated)
{
  bool send;
  {
    const std::lock_guard lock{pdvmc_mutex};
    pdvmc.speed_to_fly = unsigned(calculated.speed_to_fly * 10 + 0.5);
    pdvmc.terrain_altitude = int(std::lround(calculated.terrain_altitude));
    pdvmc.circling = calculated.circling.circling;
    send = detected;
  }

  if (send) {
    NullOperationEnvironment env;
    SendPDVMC(env);
  }
}

void
VegaDevice::SendSetting(const char *name, int value,
                        OperationEnvironment &env)
{
  {
    const std::lock_guard lock{settings_mutex};
    if (auto i = settings.find(name); i != settings.end())
      settings.erase(i);
  }
  WriteFormattedNMEA<128>(port, env, "PDVSC,S,%s,%d", name, value);
}

void
VegaDevice::RequestSetting(const char *name, OperationEnvironment &env)
{
  WriteFormattedNMEA<128>(port, env, "PDVSC,R,%s", name);
}

std::optional<int>
VegaDevice::GetSetting(const char *name) const
{
  const std::lock_guard lock{settings_mutex};
  if (auto i = settings.find(name); i != settings.end())
    return i->second;
  return std::nullopt;
}

std::optional<int>
WaitForSetting(const VegaDevice &device, const char *name,
               unsigned timeout_ms)
{
  for (unsigned i = 0; i < timeout_ms / 100; ++i) {
    if (auto value = device.GetSetting(name))
      return value;
    std::this_thread::sleep_for(std::chrono::milliseconds{100});
  }
  return std::nullopt;
}

std::unique_ptr<Device>
CreateVegaDevice([[maybe_unused]] const DeviceConfig &config, Port &port)
{
  return std::make_unique<VegaDevice>(port);
}
