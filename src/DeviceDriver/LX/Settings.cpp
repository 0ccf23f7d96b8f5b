#include "LXDevice.hpp"
#include "Device/Port/Port.hpp"
#include "FlightData/MoreData.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Foundation/Util/RadioFrequency.hpp"
#include "TaskGlide/GlidePolar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace LX {

/** Whole degrees and minutes with two decimals, rounded as one value so
    that 59.996' becomes the next degree, not "60.00". */
static std::pair<int, double>
SplitHundredthMinutes(double degrees) noexcept
{
  const long total = std::lround(std::fabs(degrees) * 6000);
  return {static_cast<int>(total / 6000), (total % 6000) / 100.};
}

std::string
FormatTarget(const GeoPoint &location, std::string_view name,
             double elevation)
{
  const double lat = location.latitude.Degrees();
  const double lon = location.longitude.Degrees();
  const auto [lat_d, lat_m] = SplitHundredthMinutes(lat);
  const auto [lon_d, lon_m] = SplitHundredthMinutes(lon);
  return fmt::format("PLXVTARG,{},{:02d}{:05.2f},{},{:03d}{:05.2f},{},{:.1f}",
                     CleanSentenceText(name), lat_d, lat_m,
                     lat < 0 ? 'S' : 'N', lon_d, lon_m, lon < 0 ? 'W' : 'E',
                     elevation);
}

} // namespace LX

std::string
LXDevice::FormatPolar(const DevicePolar &p) const
{
  return fmt::format("PLXV0,POLAR,W,{:.6f},{:.6f},{:.6f},{:.2f},{:.1f},{:.0f},"
                     "{:.1f},{:.1f},{},{:.0f}",
                     p.a * 771.604938271605, p.b * 27.77777777777778, p.c,
                     p.reference_wing_loading, p.reference_mass, p.max_mass,
                     p.empty_mass, p.crew_mass, LX::CleanSentenceText(p.name),
                     p.stall);
}

bool
LXDevice::PutMacCready(double mc, OperationEnvironment &env)
{
  if (!EnableNMEA(env))
    return false;
  if (IsLXNAVVario())
    Send(fmt::format("PLXV0,MC,W,{:.1f}", std::clamp(mc, 0., 5.)), env);
  else
    Send(fmt::format("PFLX2,{:.1f},,,,,,", mc), env);
  return true;
}

bool
LXDevice::PutBugs(double bugs, OperationEnvironment &env)
{
  if (!EnableNMEA(env))
    return false;
  const int percent = 100 - static_cast<int>(100 * bugs);
  if (IsLXNAVVario())
    Send(fmt::format("PLXV0,BUGS,W,{}",
                     std::min(static_cast<unsigned>(percent), 50u)), env);
  else
    Send(fmt::format("PFLX2,,,{},,,", static_cast<unsigned>(percent)), env);
  return true;
}

bool
LXDevice::PutBallast([[maybe_unused]] double fraction, double overload,
                     OperationEnvironment &env)
{
  if (!EnableNMEA(env))
    return false;
  if (IsLXNAVVario())
    Send(fmt::format("PLXV0,BAL,W,{:.2f}", std::clamp(overload, 1., 2.)),
         env);
  else
    Send(fmt::format("PFLX2,,{:.2f},,,,", overload), env);
  return true;
}

bool
LXDevice::PutVolume(unsigned volume, OperationEnvironment &env)
{
  if (IsLXNAVVario()) {
    if (!EnableNMEA(env))
      return false;
    Send(fmt::format("PLXV0,VOL,W,{:.1f}", static_cast<double>(volume)), env);
    return true;
  }
  if (IsLX16xx()) {
    if (!EnableNMEA(env))
      return false;
    Send(fmt::format("PFLX2,,,,,,,{}", std::min(volume, 99u)), env);
    return true;
  }
  return false;
}

bool
LXDevice::PutQNH(const AtmosphericPressure &qnh, OperationEnvironment &env)
{
  {
    const std::lock_guard lock{mutex};
    if (last_device_qnh &&
        std::fabs(*last_device_qnh - qnh.GetHectoPascal()) < 0.005)
      return true;
  }

  if (!EnableNMEA(env))
    return false;
  if (IsLXNAVVario())
    Send(fmt::format("PLXV0,QNH,W,{}",
                     static_cast<long>(std::round(qnh.GetHectoPascal() * 100
                                                  + 0.5))), env);
  else {
    const double offset_ft =
      -AtmosphericPressure::ToPressureAltitude(qnh) / 0.3048;
    Send(fmt::format("PFLX3,{:.2f},,,,,,,,,,,,", offset_ft), env);
  }
  return true;
}

bool
LXDevice::PutElevation(int elevation, OperationEnvironment &env)
{
  if (!IsLXNAVVario())
    return false;
  if (!EnableNMEA(env))
    return false;
  Send(fmt::format("PLXV0,ELEVATION,W,{}", elevation), env);
  return true;
}

bool
LXDevice::RequestElevation(OperationEnvironment &env)
{
  return IsLXNAVVario() && RequestSetting("ELEVATION", env);
}

bool
LXDevice::PutPilotEvent(OperationEnvironment &env)
{
  if (!IsLXNAVVario())
    return false;
  Send("PFLAI,PILOTEVENT", env);
  return true;
}

static std::string
FrequencySentence(std::string_view kind, RadioFrequency f, const char *name)
{
  const unsigned khz = f.GetKiloHertz();
  const auto clean = LX::CleanSentenceText(name != nullptr ? name : "");
  return clean.empty()
    ? fmt::format("PLXVC,RADIO,S,{},{}", kind, khz)
    : fmt::format("PLXVC,RADIO,S,{},{},{}", kind, khz, clean);
}

bool
LXDevice::PutActiveFrequency(RadioFrequency f, const char *name,
                             OperationEnvironment &env)
{
  if (!IsLXNAVVario() || !EnableNMEA(env))
    return false;
  Send(FrequencySentence("COMM", f, name), env);
  return true;
}

bool
LXDevice::PutStandbyFrequency(RadioFrequency f, const char *name,
                              OperationEnvironment &env)
{
  if (!IsLXNAVVario() || !EnableNMEA(env))
    return false;
  Send(FrequencySentence("SBY", f, name), env);
  return true;
}

bool
LXDevice::ExchangeRadioFrequencies(OperationEnvironment &env, NMEAInfo &info)
{
  if (!IsLXNAVVario())
    return false;
  auto &s = info.settings;
  if (s.active_frequency.IsValid() && s.standby_frequency.IsValid()) {
    std::swap(s.active_frequency, s.standby_frequency);
    std::swap(s.active_frequency_name, s.standby_frequency_name);
    s.swap_frequencies.Update(info.clock);
    PutActiveFrequency(s.active_frequency, s.active_frequency_name.c_str(),
                       env);
    PutStandbyFrequency(s.standby_frequency, s.standby_frequency_name.c_str(),
                        env);
  }
  return true;
}

bool
LXDevice::PutTransponderCode(unsigned code, OperationEnvironment &env)
{
  if (!IsLXNAVVario() || !EnableNMEA(env))
    return false;
  Send(fmt::format("PLXVC,XPDR,S,SQUAWK,{:04o}", code), env);
  return true;
}

bool
LXDevice::PutTarget(const GeoPoint &location, const char *name,
                    std::optional<double> elevation, OperationEnvironment &env)
{
  if (!IsLXNAVVario())
    return true;
  if (name == nullptr || *name == 0) {
    LogFormat("LXNAV: SetTarget: invalid name");
    return true;
  }
  if (!location.IsValid()) {
    LogFormat("LXNAV: SetTarget: invalid location");
    return true;
  }
  Send(LX::FormatTarget(location, name, elevation.value_or(0)), env);
  return true;
}

bool
LXDevice::PutCrewMass(double crew_mass, OperationEnvironment &env)
{
  if (!IsLXNAVVario())
    return true;
  if (!EnableNMEA(env))
    return false;

  std::string sentence;
  {
    const std::lock_guard lock{mutex};
    if (!device_polar.received)
      return true;
    auto p = device_polar;
    p.crew_mass = crew_mass;
    sentence = FormatPolar(p);
    device_polar.crew_mass = crew_mass;
  }
  Send(sentence, env);
  return true;
}

bool
LXDevice::PutPolarMass(double DevicePolar::*field,
                       std::optional<double> LXDevice::*pending, double mass,
                       OperationEnvironment &env)
{
  /* the mass goes out inside the whole polar sentence: until the
     device's polar is known, keep it pending and ask for the polar */
  std::string sentence;
  {
    const std::lock_guard lock{mutex};
    this->*pending = mass;
    if (device_polar.received) {
      auto p = device_polar;
      p.*field = mass;
      sentence = FormatPolar(p);
    }
  }

  if (sentence.empty()) {
    if (EnableNMEA(env))
      RequestSetting("POLAR", env);
    return false;
  }

  if (!EnableNMEA(env))
    return false;
  Send(sentence, env);

  const std::lock_guard lock{mutex};
  device_polar.*field = mass;
  (this->*pending).reset();
  return true;
}

bool
LXDevice::PutEmptyMass(double empty_mass, OperationEnvironment &env)
{
  if (!IsLXNAVVario())
    return true;

  return PutPolarMass(&DevicePolar::empty_mass, &LXDevice::pending_empty_mass,
                      empty_mass, env);
}

bool
LXDevice::PutMaxTakeoffMass(double max_mass, OperationEnvironment &env)
{
  if (!IsLXNAVVario() || max_mass <= 0)
    return true;

  return PutPolarMass(&DevicePolar::max_mass, &LXDevice::pending_max_mass,
                      max_mass, env);
}

bool
LXDevice::PutPolar(const GlidePolar &polar, OperationEnvironment &env)
{
  if (!IsLXNAVVario())
    return true;

  const auto &ideal = polar.GetIdealPolar();
  if (!polar.IsValid() || !(ideal.a > 0) || !(ideal.b < 0) || !(ideal.c > 0))
    return true;

  const double reference_mass = polar.GetReferenceMass();
  const double wing_area = polar.GetWingArea();
  double w = reference_mass > 0 && wing_area > 0
    ? reference_mass / wing_area : 0;

  std::string sentence;
  {
    const std::lock_guard lock{mutex};
    if (!device_polar.received) {
      sentence.clear();
    } else {
      const auto &d = device_polar;
      if (w == 0)
        w = d.reference_wing_loading;

      double max_mass = d.max_mass;
      bool pending_settled = true;
      if (pending_max_mass && *pending_max_mass > 0) {
        max_mass = *pending_max_mass;
        pending_settled = std::fabs(*pending_max_mass - d.max_mass) <= 0.5;
      }

      const double empty_mass = polar.GetDryMass();
      const double crew_mass = polar.GetCrewMass();
      if (std::fabs(ideal.a - d.a) <= 1e-4 && std::fabs(ideal.b - d.b) <= 1e-4 &&
          std::fabs(ideal.c - d.c) <= 1e-4 &&
          std::fabs(w - d.reference_wing_loading) <= 0.05 &&
          std::fabs(reference_mass - d.reference_mass) <= 0.1 &&
          std::fabs(empty_mass - d.empty_mass) <= 0.1 &&
          std::fabs(crew_mass - d.crew_mass) <= 0.1 && pending_settled) {
        if (pending_max_mass && *pending_max_mass > 0)
          pending_max_mass.reset();
        return true;
      }

      DevicePolar p = d;
      p.a = ideal.a;
      p.b = ideal.b;
      p.c = ideal.c;
      p.reference_wing_loading = w;
      p.reference_mass = reference_mass;
      p.empty_mass = empty_mass;
      p.crew_mass = crew_mass;
      if (max_mass > 0)
        p.max_mass = max_mass;
      sentence = FormatPolar(p);
      device_polar = p;
      pending_max_mass.reset();
    }
  }

  if (sentence.empty()) {
    RequestSetting("POLAR", env);
    return true;
  }

  if (!EnableNMEA(env))
    return false;
  Send(sentence, env);
  return true;
}

void
LXDevice::OnCalculatedUpdate([[maybe_unused]] const MoreData &basic,
                             [[maybe_unused]] const DerivedInfo &calculated)
{
  /* a logger transfer owns the line: no requests into it */
  if (!IsLXNAVVario() || busy || GetMode() == Mode::COMMAND)
    return;

  NullOperationEnvironment env;
  bool init, request_polar = false, clear_decl = false;
  bool resend_empty = false, resend_max = false;
  double empty = 0, max = 0;
  const auto now = std::chrono::steady_clock::now();
  {
    const std::lock_guard lock{mutex};
    init = std::exchange(init_pending, false);
    if (init) {
      periodic_request_time = now;
      if (polar_sync == 1 && !declaration_read) {
        declaration_read = true;
        clear_decl = true;
        declaration_lines = {};
      }
    } else {
      if (polar_sync == 1 &&
          now - periodic_request_time >= std::chrono::seconds(30)) {
        periodic_request_time = now;
        request_polar = true;
      }
      if (device_polar.received) {
        if (pending_empty_mass) {
          resend_empty = true;
          empty = *pending_empty_mass;
        }
        if (pending_max_mass) {
          resend_max = true;
          max = *pending_max_mass;
        }
      }
    }
  }
  (void)clear_decl;

  try {
    if (init) {
      Send("PLXV0,NMEARATE,W,10,5,1,60,5,5,0", env);
      RequestSetting("MC", env);
      RequestSetting("POLAR", env);
      if (polar_sync == 1)
        Send("PLXVC,DECL,R,1,7", env);
      return;
    }
    if (request_polar)
      RequestSetting("POLAR", env);
    if (resend_empty)
      PutEmptyMass(empty, env);
    if (resend_max)
      PutMaxTakeoffMass(max, env);
  } catch (...) {
    LogError(std::current_exception());
  }
}
