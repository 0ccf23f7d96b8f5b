#include "LXDevice.hpp"
#include "DeviceDriver/Internal.hpp"
#include "Foundation/OS/LogFile.hpp"

#include <charconv>
#include <cmath>

using namespace DriverUtil;

namespace LX {

bool
ReadLXWP0Vario(NmeaFieldReader &r, double &vario)
{
  /* the six values of the last second, smoothed; fewer: the first */
  static constexpr double k[6] = {
    -0.0421, 0.1628, 0.3793, 0.3793, 0.1628, -0.0421,
  };
  double values[6];
  unsigned n = 0;
  for (unsigned i = 0; i < 6; ++i) {
    double v;
    if (r.ReadDouble(v))
      values[n++] = v;
  }

  if (n == 0)
    return false;

  vario = values[0];
  if (n == 6) {
    vario = 0;
    for (unsigned i = 0; i < 6; ++i)
      vario += values[i] * k[i];
  }
  return true;
}

bool
ParseLXWP0(NmeaFieldReader &r, NMEAInfo &info, bool use_baro)
{
  r.Skip(); // logger running

  double airspeed;
  const bool have_airspeed = r.ReadDouble(airspeed);
  if (have_airspeed && (airspeed > 250 || airspeed < -50))
    return false;

  double altitude;
  if (r.ReadDouble(altitude) && use_baro)
    info.ProvidePressureAltitude(altitude);

  if (have_airspeed)
    info.ProvideTrueAirspeed(airspeed * KMH);

  if (use_baro) {
    double vario;
    if (ReadLXWP0Vario(r, vario)) {
      if (have_airspeed)
        SetTotalEnergyVario(info, vario);
      else
        SetNoncompVario(info, vario);
    }
  } else
    r.Skip(6);

  r.Skip(); // heading

  SpeedVector wind;
  if (r.ReadBearingAndSpeed(wind))
    SetExternalWind(info, wind);

  return true;
}

void
ParseLXWP1(NmeaFieldReader &r, DeviceInfo &device)
{
  char buffer[64];
  r.ReadString(buffer, sizeof(device.product));
  device.product = buffer;
  r.ReadString(buffer, sizeof(device.serial));
  device.serial = buffer;
  r.ReadString(buffer, sizeof(device.software_version));
  device.software_version = buffer;
  r.ReadString(buffer, sizeof(device.hardware_version));
  device.hardware_version = buffer;
  r.ReadString(buffer, sizeof(device.extra_text));
  device.extra_text = buffer;
}

void
ParseLXWP2(NmeaFieldReader &r, NMEAInfo &info)
{
  auto &settings = info.settings;
  double value;
  if (r.ReadDouble(value))
    settings.ProvideMacCready(value, info.clock);
  if (r.ReadDouble(value))
    settings.ProvideBallastOverload(value, info.clock);
  if (r.ReadDouble(value))
    settings.ProvideBugs(value >= 1 && value <= 1.5
                         ? 2 - value
                         : (100 - value) / 100, info.clock);
  r.Skip(3);
  int volume;
  if (r.ReadInt(volume) && volume >= 0)
    settings.ProvideVolume(volume, info.clock);
}

bool
ParseLXWP3(NmeaFieldReader &r, NMEAInfo &info, int kind, bool forced)
{
  bool accepted = false;
  double offset_ft;
  if (r.ReadDouble(offset_ft) && (kind == 0 || kind == 1)) {
    const double h = offset_ft * FEET;
    const auto qnh = kind == 0
      ? AtmosphericPressure::FromPressureAltitude(-h)
      : AtmosphericPressure::HectoPascal(AtmosphericPressure::kStandardHectoPascal
                                         + h / 8.5);

    auto &settings = info.settings;
    const auto old_validity = settings.qnh_available;
    const auto old_qnh = settings.qnh;
    if (forced)
      settings.qnh_available.Clear();
    accepted = settings.ProvideQNH(qnh, info.clock);
    if (forced && !accepted) {
      settings.qnh_available = old_validity;
      settings.qnh = old_qnh;
    }
  }

  r.Skip();
  double filter;
  if (ReadInRange(r, filter, 0, 60))
    info.settings.ProvideVarioFilter(filter, info.clock);
  return accepted;
}

} // namespace LX

void
LXDevice::RememberDeviceQNH(const NMEAInfo &info)
{
  if (!info.settings.qnh_available)
    return;
  const std::lock_guard lock{mutex};
  last_device_qnh = info.settings.qnh.GetHectoPascal();
}

static bool
IsAllDigits(std::string_view s) noexcept
{
  if (s.empty())
    return false;
  for (char ch : s)
    if (ch < '0' || ch > '9')
      return false;
  return true;
}

bool
LXDevice::ParsePLXV0(NmeaFieldReader &r, NMEAInfo &info)
{
  legacy_4800 = false;

  const auto name = r.ReadView();
  if (name.empty())
    return true;
  if (r.ReadView() != "W")
    return true;

  const auto value = r.Rest();
  vario_settings.Set(name, value);

  auto &settings = info.settings;
  if (name == "QNH") {
    if (!IsAllDigits(value) || value.size() > 9)
      return true;
    unsigned pa = 0;
    std::from_chars(value.data(), value.data() + value.size(), pa);
    const auto old_validity = settings.qnh_available;
    const auto old_qnh = settings.qnh;
    settings.qnh_available.Clear();
    if (settings.ProvideQNH(AtmosphericPressure::HectoPascal(pa * 0.01),
                            info.clock)) {
      const std::lock_guard lock{mutex};
      qnh_from_lxwp3_seen = qnh_reread_pending = false;
    } else {
      settings.qnh_available = old_validity;
      settings.qnh = old_qnh;
    }
  } else if (name == "ELEVATION") {
    double e;
    if (ParseNmeaDouble(value, e))
      settings.ProvideElevation(static_cast<int>(std::lround(e)), info.clock);
  } else if (name == "MC") {
    double mc;
    if (ParseNmeaDouble(value, mc))
      settings.ProvideMacCready(mc, info.clock);
  } else if (name == "POLAR" || name == "POL") {
    ParsePolarSentence(value, info);
  }

  return true;
}

void
LXDevice::ParsePolarSentence(std::string_view value, NMEAInfo &info)
{
  const std::string copy{value};
  NmeaFieldReader r{copy.c_str()};
  double v[8];
  for (auto &x : v) {
    if (!r.ReadDouble(x)) {
      LogFormat("LXNAV: Failed to parse POLAR values from: {}", value);
      return;
    }
  }
  const std::string name{r.ReadView()};
  double stall = 0;
  r.ReadDouble(stall);

  DevicePolar p;
  {
    const std::lock_guard lock{mutex};
    p.a = v[0] * 0.001296;
    p.b = v[1] * 0.036;
    p.c = v[2];
    p.reference_wing_loading = v[3];
    p.reference_mass = v[4];
    p.max_mass = v[5];
    p.empty_mass = v[6];
    p.crew_mass = v[7];
    p.name = name;
    p.stall = stall;
    p.received = true;

    if (pending_empty_mass) {
      if (std::fabs(*pending_empty_mass - p.empty_mass) > 0.1)
        p.empty_mass = *pending_empty_mass;
      else
        pending_empty_mass.reset();
    }
    if (pending_max_mass) {
      if (std::fabs(*pending_max_mass - p.max_mass) > 0.1)
        p.max_mass = *pending_max_mass;
      else
        pending_max_mass.reset();
    }
    device_polar = p;
  }

  auto &s = info.settings;
  const double now = info.clock;
  s.ProvidePolarCoefficients(p.a, p.b, p.c, now);
  s.ProvidePolarLoad(p.reference_wing_loading, now);
  s.ProvidePolarReferenceMass(p.reference_mass, now);
  s.ProvideMaxMass(p.max_mass, now);
  s.ProvideCrewMass(p.crew_mass, now);
  s.ProvideEmptyMass(p.empty_mass, now);
}

static void
ParsePLXVCInfo(NmeaFieldReader &r, DeviceInfo &device)
{
  char buffer[32];
  r.ReadString(buffer, sizeof(device.product));
  device.product = buffer;
  r.ReadString(buffer, sizeof(device.software_version));
  device.software_version = buffer;
  r.Skip();
  r.ReadString(buffer, sizeof(device.serial));
  if (*buffer != 0) {
    if (LX::IsNanoProduct(device.product.c_str()) || !device.serial.empty())
      device.hardware_version = buffer;
    else
      device.serial = buffer;
  }
}

static bool
ParseRadio(NmeaFieldReader &r, NMEAInfo &info)
{
  unsigned khz;
  if (!r.ReadUnsigned(khz))
    return false;
  const auto kind = r.ReadView();
  const bool active = kind == "COMM";
  if (!active && kind != "SBY")
    return false;
  if (khz < 118000 || khz > 136999 || khz % 5 != 0 || khz % 25 == 20)
    return false;

  char name[32];
  r.ReadString(name, sizeof(name));
  /* 7-bit only */
  for (char *p = name; *p != 0; ++p)
    if (static_cast<unsigned char>(*p) >= 0x80)
      *p = '?';

  const auto f = RadioFrequency::FromKiloHertz(khz);
  auto &s = info.settings;
  if (active)
    s.ProvideActiveFrequency(f, name, info.clock);
  else
    s.ProvideStandbyFrequency(f, name, info.clock);
  return true;
}

static void
ParseXPDR(NmeaFieldReader &r, NMEAInfo &info)
{
  const auto what = r.ReadView();
  const auto value = r.ReadView();
  if (what == "SQUAWK") {
    if (value.size() != 4)
      return;
    unsigned code = 0;
    for (char ch : value) {
      if (ch < '0' || ch > '7')
        return;
      code = code * 8 + (ch - '0');
    }
    if (code <= 4095)
      info.settings.ProvideTransponderCode(code, info.clock);
  } else if (what == "MODE") {
    static constexpr const char *modes[] = {
      "OFF", "SBY", "GND", "ON", "ALT", "IDENT",
    };
    for (unsigned i = 0; i < 6; ++i)
      if (value == modes[i])
        info.settings.ProvideTransponderMode(i + 1, info.clock);
  }
}

bool
LXDevice::ParsePLXVC(NmeaFieldReader &r, NMEAInfo &info)
{
  legacy_4800 = false;

  const auto keyword = r.ReadView();
  if (r.ReadView() == "A") {
    if (keyword == "SET") {
      const auto name = r.ReadView();
      logger_settings.Set(name, r.Rest());
    } else if (keyword == "DECL") {
      unsigned line, total;
      if (r.ReadUnsigned(line) && r.ReadUnsigned(total)) {
        const auto text = r.Rest();
        bool provide = false;
        DeclarationLines d;
        {
          const std::lock_guard lock{mutex};
          auto &dl = declaration_lines;
          if (!dl.complete) {
            ++dl.received;
            dl.total = total;
            struct { std::string_view prefix; std::string *dest; } map[] = {
              {"HFPLTPILOT:", &dl.pilot},
              {"HFGTYGLIDERTYPE:", &dl.glider_type},
              {"HFGIDGLIDERID:", &dl.glider_id},
              {"HFCIDCOMPETITIONID:", &dl.competition_id},
            };
            for (auto &m : map)
              if (text.starts_with(m.prefix))
                m.dest->assign(text.substr(m.prefix.size(), 64));
            if (line > 5) {
              dl.complete = true;
              provide = true;
              d = dl;
            }
          }
        }
        if (provide) {
          auto &s = info.settings;
          if (!d.glider_id.empty())
            s.ProvideRegistration(d.glider_id.c_str(), info.clock);
          if (!d.competition_id.empty())
            s.ProvideCompetitionId(d.competition_id.substr(0, 6).c_str(),
                                   info.clock);
          if (!d.glider_type.empty())
            s.ProvidePlaneType(d.glider_type.c_str(), info.clock);
        }
      }
    } else if (keyword == "INFO") {
      ParsePLXVCInfo(r, info.device);
    } else if (keyword == "GPSINFO") {
      const auto sub = r.ReadView();
      if (sub == "LXWP1")
        LX::ParseLXWP1(r, info.secondary_device);
      else if (sub == "INFO" && r.ReadView() == "A")
        ParsePLXVCInfo(r, info.secondary_device);
    } else if (keyword == "RADIO") {
      ParseRadio(r, info);
    } else if (keyword == "XPDR") {
      ParseXPDR(r, info);
    }
  }

  IdentifyProduct(info.device, info.secondary_device);
  return true;
}

bool
LXDevice::ParseNMEA(const char *line, NMEAInfo &info)
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  const auto type = r.ReadView();

  if (type == "$LXWP0") {
    bool use_baro;
    {
      const std::lock_guard lock{mutex};
      use_baro = !plxvf_seen && !is_v7 && !is_s_series;
    }
    return LX::ParseLXWP0(r, info, use_baro);
  }

  if (type == "$LXWP1") {
    const bool pass_through = GetMode() == Mode::PASS_THROUGH;
    auto &device = pass_through ? info.secondary_device : info.device;
    LX::ParseLXWP1(r, device);
    IdentifyFromLXWP1(device, pass_through);
    return true;
  }

  if (type == "$LXWP2") {
    LX::ParseLXWP2(r, info);
    return true;
  }

  if (type == "$LXWP3") {
    int kind;
    bool forced = false;
    {
      const std::lock_guard lock{mutex};
      kind = altitude_offset_kind == 1 ? 0 : altitude_offset_kind == 2 ? 1 : 2;
      if (qnh_from_lxwp3_seen && qnh_reread_pending && kind != 2) {
        forced = true;
        qnh_reread_pending = false;
      }
    }
    if (LX::ParseLXWP3(r, info, kind, forced)) {
      const std::lock_guard lock{mutex};
      qnh_from_lxwp3_seen = true;
    }
    RememberDeviceQNH(info);
    return true;
  }

  if (type == "$PLXV0") {
    ParsePLXV0(r, info);
    RememberDeviceQNH(info);
    return true;
  }

  if (type == "$PLXVC")
    return ParsePLXVC(r, info);

  if (type == "$PLXVF") {
    legacy_4800 = false;
    {
      const std::lock_guard lock{mutex};
      plxvf_seen = true;
    }
    r.Skip(); // time
    double g;
    if (ReadGLoad3(r, g))
      SetGLoad(info, g);
    double vario;
    if (r.ReadDouble(vario))
      SetTotalEnergyVario(info, vario);
    double ias, altitude;
    const bool have_ias = r.ReadDouble(ias);
    if (r.ReadDouble(altitude)) {
      info.ProvidePressureAltitude(altitude);
      if (have_ias)
        info.ProvideIndicatedAirspeedWithAltitude(ias, altitude);
    }
    return true;
  }

  if (type == "$PLXVS") {
    legacy_4800 = false;
    double value;
    if (r.ReadDouble(value))
      SetTemperatureCelsius(info, value);
    info.switch_state.flight_mode = SwitchState::FlightMode::UNKNOWN;
    int mode_value;
    if (r.ReadInt(mode_value)) {
      if (mode_value == 0)
        info.switch_state.flight_mode = SwitchState::FlightMode::CIRCLING;
      else if (mode_value == 1)
        info.switch_state.flight_mode = SwitchState::FlightMode::CRUISE;
    }
    if (r.ReadDouble(value))
      SetVoltage(info, value);
    if (r.ReadDouble(value)) {
      info.baro_altitude = value;
      info.baro_altitude_available.Update(info.clock);
    }
    info.switch_state.flap_position = r.ReadView() == "L"
      ? SwitchState::FlapPosition::LANDING
      : SwitchState::FlapPosition::UNKNOWN;
    return true;
  }

  return false;
}
