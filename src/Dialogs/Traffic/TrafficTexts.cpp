#include "TrafficTexts.hpp"
#include "FlightData/FLARM/FlarmTraffic.hpp"
#include "Foundation/Formatter/UserUnits.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <cmath>
#include <cstdio>
#include <iterator>

const char *
GetTrafficSourceName(std::uint8_t source) noexcept
{
  switch (source) {
  case 0: return "FLARM";
  case 1: return "ADS-B";
  case 3: return "ADS-R";
  case 4: return "TIS-B";
  case 6: return "Mode-S";
  case 7: return "OGN";
  case 8: return "SkyLines";
  case 9: return N_("Cloud");
  default: return "Unknown";
  }
}

const char *
GetFlarmAircraftTypeName(std::uint8_t type) noexcept
{
  static constexpr const char *names[16] = {
    N_("Unknown"), N_("Glider"), N_("TowPlane"), N_("Helicopter"),
    N_("Parachute"), N_("DropPlane"), N_("HangGlider"), N_("ParaGlider"),
    N_("PoweredAircraft"), N_("JetAircraft"), N_("FlyingSaucer"),
    N_("Balloon"), N_("Airship"), N_("UnmannedAerialVehicle"), N_("Unknown"),
    N_("StaticObject"),
  };
  return type < std::size(names) ? names[type] : "Unknown";
}

bool
IsAirBandFrequency(RadioFrequency f) noexcept
{
  if (!f.IsDefined())
    return false;
  const unsigned khz = f.GetKiloHertz();
  return khz >= 118000 && khz <= 136999;
}

std::string
FormatTrafficFrequency(RadioFrequency f)
{
  char buffer[32];
  if (!IsAirBandFrequency(f) || f.Format(buffer, sizeof(buffer)) == nullptr)
    return "--";
  return std::string(buffer) + " MHz";
}

std::string
FormatVerticalAngle(double relative_altitude, double distance)
{
  if (!std::isfinite(relative_altitude) || !std::isfinite(distance))
    return "--";
  const double degrees =
    std::atan2(relative_altitude, distance) * 180 / 3.14159265358979323846;
  const long rounded = std::lround(degrees);
  if (rounded >= -1 && rounded <= 1)
    return "--";
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "%+ld°", rounded);
  return buffer;
}

std::string
FormatTrafficCallsign(const FlarmDetailsRecord &d, const char *traffic_name)
{
  std::string name = d.callsign;
  if (name.empty() && traffic_name != nullptr)
    name = traffic_name;
  if (name.empty())
    return "--";
  if (!d.registration.empty()) {
    std::string full = name + " (" + d.registration + ")";
    /* the row's buffer holds 200 bytes; longer, the callsign alone */
    if (full.size() < 200)
      return full;
  }
  return name;
}

const char *
GetTrafficDataSource(const FlarmDetailsRecord &d,
                     const FlarmTraffic *r) noexcept
{
  if (d.source == FlarmDetailsRecord::Source::UNRESOLVED && r != nullptr)
    return GetTrafficSourceName(r->source);
  return GetFlarmDetailsSourceName(d.source);
}

std::string
FormatTrafficSource(const FlarmTraffic *r)
{
  if (r == nullptr)
    return "--";
  std::string text = TranslateText(GetTrafficSourceName(r->source));
  if (r->rssi_available) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), " (%d dBm)", int(r->rssi));
    text += buffer;
  }
  return text;
}

OnlineTrafficLookups &
GetOnlineTrafficLookups() noexcept
{
  static OnlineTrafficLookups lookups;
  return lookups;
}

static bool
IsUsable(const std::string &s) noexcept
{
  return !s.empty() && ValidateUTF8(s.c_str());
}

std::string
FormatOnlineTrafficName(int user_id, FlarmId id, const FlarmDetailsRecord &d,
                        const char *traffic_name)
{
  std::string out;
  if (id.IsDefined()) {
    for (const std::string *s : {&d.callsign, &d.registration, &d.pilot})
      if (IsUsable(*s)) {
        out = *s;
        break;
      }
  }

  if (out.empty() && traffic_name != nullptr && IsUsable(traffic_name))
    out = traffic_name;

  if (out.empty()) {
    const auto &lookups = GetOnlineTrafficLookups();
    if (const int pilot = lookups.get_pilot_id(id); pilot >= 0) {
      std::string name = lookups.get_user_name(pilot);
      if (IsUsable(name))
        out = std::move(name);
    }
  }

  if (out.empty() && user_id >= 0) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), TranslateText("Online traffic %u"),
                  unsigned(user_id));
    out = buffer;
  }

  if (out.size() > 63)
    out.resize(63);
  return out;
}

std::string
FormatTrafficTitle(FlarmId id, const FlarmDetailsRecord &d,
                   const FlarmTraffic *r)
{
  const std::string id_text = id.Format().c_str();
  if (r != nullptr && r->IsOnline()) {
    const int user_id = GetOnlineTrafficLookups().get_pilot_id(id);
    const std::string name =
      FormatOnlineTrafficName(user_id, id, d, r->name.c_str());
    return name.empty() ? id_text : name + " - " + id_text;
  }

  if (!d.callsign.empty() && !d.registration.empty())
    return d.callsign + " - " + d.registration + " - " + id_text;
  if (!d.callsign.empty())
    return d.callsign + " - " + id_text;
  return id_text;
}

static void
Append(std::string &s, const std::string &part)
{
  if (part.empty())
    return;
  if (!s.empty())
    s += " - ";
  s += part;
}

std::string
FormatTrafficSubtitle(const FlarmDetailsRecord &d, const FlarmTraffic *r)
{
  const bool online = r != nullptr && r->IsOnline();
  const bool any = !d.pilot.empty() || !d.plane_type.empty() ||
    !d.registration.empty() || !d.callsign.empty() || !d.airfield.empty();

  if (!any) {
    if (!online)
      return {};
    std::string s = TranslateText(GetTrafficSourceName(r->source));
    if (r->altitude_available) {
      char altitude[32];
      FormatUserAltitude(r->altitude, altitude);
      s += "; ";
      s += altitude;
    }
    return s;
  }

  std::string s = d.pilot;
  Append(s, d.plane_type);
  Append(s, d.airfield);
  if (online)
    Append(s, TranslateText(GetTrafficSourceName(r->source)));
  return s;
}
