#include "WaypointLabels.hpp"
#include "FlightData/GlideRatio.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Units/Units.hpp"
#include "GeodataTypes/Waypoint.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

/* the name part leaves room for the arrival part */
constexpr std::size_t kMaxName = 31;

/** The first @p n characters, never splitting a UTF-8 sequence. */
std::string
FirstCharacters(const std::string &s, std::size_t n)
{
  std::size_t i = 0;
  for (std::size_t count = 0; i < s.size() && count < n; ++count) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80)
      ++i;
  }
  return s.substr(0, i);
}

/** Cuts to @p max bytes at a character boundary. */
std::string
Limit(std::string s, std::size_t max)
{
  if (s.size() <= max)
    return s;
  std::size_t i = max;
  while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xc0) == 0x80)
    --i;
  s.resize(i);
  return s;
}

int
UserAltitude(int metres, Unit unit) noexcept
{
  /* truncated, as the labels have always shown */
  return int(Units::ToUserUnit(metres, unit));
}

std::string
Format(const char *format, auto... args)
{
  char buffer[kWaypointLabelTextMax + 1];
  std::snprintf(buffer, sizeof(buffer), format, args...);
  return buffer;
}

bool
TerrainUsable(const WaypointReach &reach) noexcept
{
  return reach.terrain_valid && reach.terrain >= 0;
}

/** Whether straight and terrain arrival are worth showing both. */
bool
ArrivalsDiffer(const WaypointReach &reach) noexcept
{
  const int difference = std::abs(reach.straight - reach.terrain);
  if (difference < 10)
    return false;
  /* a straight arrival of 0 has no percentage: any difference of 10 m
     matters there */
  if (reach.straight == 0)
    return true;
  return difference * 100 / reach.straight >= 6;
}

} // namespace

bool
CountsAsLandable(const Waypoint &waypoint) noexcept
{
  return waypoint.IsLandable() || waypoint.flags.watched;
}

bool
WantsWaypointLabel(std::uint8_t label_selection, const Waypoint &waypoint,
                   bool in_task, bool task_valid) noexcept
{
  const bool task_rule = task_valid && !in_task && !waypoint.flags.watched;
  switch (label_selection) {
  case 0:
    return true;
  case 1:
    return !task_rule || waypoint.IsLandable();
  case 2:
    return !task_rule;
  case 4:
    return !task_rule || waypoint.IsAirport();
  case 3:
  default:
    return false;
  }
}

std::string
WaypointLabelName(const Waypoint &waypoint, std::uint8_t display_text)
{
  switch (display_text) {
  case 0:
    return Limit(waypoint.name, kMaxName);
  case 2:
    return Limit(FirstCharacters(waypoint.name, 5), kMaxName);
  case 4:
    return Limit(FirstCharacters(waypoint.name, 3), kMaxName);
  case 6:
    return Limit(waypoint.name.substr(0, waypoint.name.find(' ')), kMaxName);
  case 7:
    return Limit(waypoint.shortname.empty()
                 ? FirstCharacters(waypoint.name, 5)
                 : waypoint.shortname, kMaxName);
  default:
    return {};
  }
}

std::string
WaypointArrivalText(std::uint8_t arrival_display, const Waypoint &waypoint,
                    WaypointReachability state, const WaypointReach &reach,
                    double distance, const WaypointArrivalContext &context)
{
  const char *unit = Units::GetUnitName(context.altitude_unit);

  if (arrival_display == 4 || arrival_display == 5) {
    if (!context.has_altitude || !waypoint.HasElevation())
      return {};
    const double height = context.altitude - waypoint.elevation -
      context.safety_height;
    if (height <= 0)
      return {};
    const double ratio = distance / height;
    if (!IsValidGlideRatio(ratio))
      return {};
    if (arrival_display == 5 && TerrainUsable(reach))
      return Format("%.1f/%d%s", ratio,
                    UserAltitude(reach.terrain, context.altitude_unit), unit);
    return Format("%.1f", ratio);
  }

  if (state == WaypointReachability::NONE || arrival_display == 0 ||
      (reach.straight < 0 && !waypoint.flags.watched))
    return {};

  switch (arrival_display) {
  case 2:
    if (!TerrainUsable(reach))
      return {};
    return Format("%d%s", UserAltitude(reach.terrain, context.altitude_unit),
                  unit);

  case 3:
    if (reach.straight >= 0 && TerrainUsable(reach) && ArrivalsDiffer(reach))
      return Format("%d/%d%s",
                    UserAltitude(reach.straight, context.altitude_unit),
                    UserAltitude(reach.terrain, context.altitude_unit), unit);
    [[fallthrough]];

  case 1:
    return Format("%d%s", UserAltitude(reach.straight, context.altitude_unit),
                  unit);

  default:
    return {};
  }
}

std::string
WaypointLabelText(const WaypointRendererSettings &settings,
                  const Waypoint &waypoint, WaypointReachability state,
                  const WaypointReach &reach, double distance,
                  const WaypointArrivalContext &context)
{
  std::string text = WaypointLabelName(waypoint,
                                       settings.display_text_type);
  if (!CountsAsLandable(waypoint))
    return text;

  const std::string arrival =
    WaypointArrivalText(settings.arrival_height_display, waypoint, state,
                        reach, distance, context);
  if (!arrival.empty()) {
    if (!text.empty())
      text += ':';
    text += arrival;
  }
  return Limit(std::move(text), kWaypointLabelTextMax);
}
