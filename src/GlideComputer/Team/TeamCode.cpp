#include "TeamCode.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Device/FLARM/FlarmDatabases.hpp"
#include "Device/FLARM/FlarmDetails.hpp"

#include <string>

#include <cmath>

using namespace std::chrono_literals;

namespace TeamCode {

/* 1296 units per turn = 36² */
static constexpr double UNITS_PER_RADIAN = 206.2648062470828;
static constexpr unsigned UNITS_PER_TURN = 1296;

static constexpr char
Digit(unsigned value) noexcept
{
  return value < 10 ? char('0' + value) : char('A' + value - 10);
}

Text
Encode(Angle bearing, double distance) noexcept
{
  const unsigned units =
    unsigned(bearing.AsBearing().Radians() * UNITS_PER_RADIAN + 0.5);

  char buffer[16];
  std::size_t n = 0;
  buffer[n++] = Digit((units / 36) % 36);
  buffer[n++] = Digit(units % 36);

  unsigned hundreds = unsigned(std::max(distance, 0.) * 0.01 + 0.5);
  char digits[8];
  std::size_t count = 0;
  do {
    digits[count++] = Digit(hundreds % 36);
    hundreds /= 36;
  } while (hundreds > 0 && count < sizeof(digits));

  while (count > 0)
    buffer[n++] = digits[--count];

  Text text;
  text = std::string_view(buffer, n);
  return text;
}

unsigned
DecodeBase36(std::string_view text, std::size_t length) noexcept
{
  unsigned value = 0;
  for (std::size_t i = 0; i < length && i < text.size(); ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'Z')
      digit = c - 'A' + 10;
    value = value * 36 + digit;
  }
  return value;
}

GeoPoint
Decode(std::string_view code, const GeoPoint &reference) noexcept
{
  const Angle bearing =
    Angle::Radians(DecodeBase36(code, 2) * 2 * M_PI / UNITS_PER_TURN).AsBearing();
  const double distance =
    code.size() > 2 ? DecodeBase36(code.substr(2), 3) * 100. : 0.;
  return GeoVector(distance, bearing).EndPoint(reference);
}

} // namespace TeamCode

void
SetTeamFlarm(ComputerSettings &settings, FlarmId id,
             const char *callsign) noexcept
{
  TeamCodeSettings &team = settings.team_code;
  team.team_flarm_id = id;
  team.team_code.clear();

  std::string name;
  if (callsign != nullptr)
    name = callsign;
  else {
    try {
      if (auto found = FlarmDetails::LookupCallsign(id))
        name = std::move(*found);
    } catch (...) {
    }
  }

  team.team_flarm_callsign = std::string_view(name).substr(0, 3);
  SetFlarmTeamMate(id);
}

const GeoPoint *
TeamCodeComputer::LookupReference(int id) noexcept
{
  if (id < 0)
    return nullptr;

  if (id != reference_id) {
    reference_id = id;
    reference_found = false;
    if (waypoints != nullptr)
      if (const auto wp = waypoints->LookupId(unsigned(id))) {
        reference_found = true;
        reference_location = wp->location;
      }
  }

  return reference_found ? &reference_location : nullptr;
}

void
TeamCodeComputer::Update(const MoreData &basic, DerivedInfo &calculated,
                         const ComputerSettings &settings,
                         std::chrono::steady_clock::time_point now) noexcept
{
  const GeoPoint *reference =
    LookupReference(settings.team_code.team_code_reference_waypoint);
  if (reference == nullptr)
    return;

  ComputeOwnTeamCode(basic, calculated, *reference, now);
  ComputeTeammate(basic, calculated, settings, *reference);
}

void
TeamCodeComputer::ComputeOwnTeamCode(const MoreData &basic,
                                     DerivedInfo &calculated,
                                     const GeoPoint &reference,
                                     std::chrono::steady_clock::time_point now) noexcept
{
  if (!basic.location_available) {
    /* the code says where we are: none without a position */
    calculated.own_team_code.clear();
    own_code_computed = false;
    return;
  }
  if (own_code_computed && now - last_own_code < 10s && now >= last_own_code)
    return;

  last_own_code = now;
  own_code_computed = true;
  const GeoVector v(reference, basic.location);
  calculated.own_team_code = TeamCode::Encode(v.bearing, v.distance);
}

void
TeamCodeComputer::ComputeTeammate(const MoreData &basic,
                                  DerivedInfo &calculated,
                                  const ComputerSettings &settings,
                                  const GeoPoint &reference) noexcept
{
  const TeamCodeSettings &team = settings.team_code;

  auto set_location = [&](const GeoPoint &location) {
    calculated.teammate_location = location;
    if (basic.location_available) {
      calculated.teammate_vector = GeoVector(basic.location, location);
      calculated.teammate_available = true;
    } else
      calculated.teammate_available = false;
  };

  if (!team.team_flarm_id.IsDefined()) {
    if (!team.team_code.empty())
      set_location(TeamCode::Decode(team.team_code.c_str(), reference));
    else
      calculated.teammate_available = false;
    calculated.flarm_teammate_code.clear();
    calculated.flarm_teammate_code_available = false;
    return;
  }

  const FlarmTraffic *traffic =
    basic.flarm.traffic.FindTraffic(team.team_flarm_id);
  if (traffic == nullptr || !traffic->location_available) {
    calculated.flarm_teammate_code_available = false;
    return;
  }

  set_location(traffic->location);
  const GeoVector from_reference(reference, traffic->location);
  calculated.flarm_teammate_code =
    TeamCode::Encode(from_reference.bearing, from_reference.distance);
  calculated.flarm_teammate_code_available = true;
}
