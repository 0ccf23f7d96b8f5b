#include "WaypointReaderBase.hpp"
#include "ReaderUtil.hpp"
#include "Waypoints.hpp"
#include "Foundation/Util/StringStrip.hpp"

#include <algorithm>
#include <cctype>

using namespace WaypointText;

namespace {

/**
 * DDMMSS (latitude) or DDDMMSS (longitude) at the start of @p s; the
 * character after the number is the hemisphere ('S'/'W' negative, any
 * other positive).
 */
std::optional<double>
ParseAngle(std::string_view s, bool longitude) noexcept
{
  s = SkipSpaces(s);
  if (s.empty() || s.front() < '0' || s.front() > '9')
    return std::nullopt;

  uint64_t value = 0;
  std::size_t i = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + unsigned(s[i] - '0');
    if (value > 100000000)
      return std::nullopt;
  }

  const unsigned seconds = value % 100;
  const unsigned minutes_seconds = value % 10000;
  if (seconds >= 60 || minutes_seconds >= 6000)
    return std::nullopt;

  const double degrees = double(std::min<uint64_t>(value / 10000, longitude ? 180 : 90));
  const double result = degrees + (minutes_seconds / 100) / 60. + seconds / 3600.;

  const char hemisphere = i < s.size() ? s[i] : 0;
  const bool negative = hemisphere == 'S' || hemisphere == 's' ||
    hemisphere == 'W' || hemisphere == 'w';
  return negative ? -result : result;
}

/** @p text trimmed, cut to @p max characters and at the first tab */
std::string_view
CutField(std::string_view text, std::size_t max) noexcept
{
  text = StripString(text);
  text = text.substr(0, std::min(text.size(), max));
  if (const auto tab = text.find('\t'); tab != text.npos)
    text = text.substr(0, tab);
  return StripRightView(text);
}

} // namespace

bool
WaypointReaderZander::ParseLine(std::string_view line, Waypoints &waypoints)
{
  if (line.empty() || line.front() == '*')
    return true;

  if (line.size() <= 33)
    return false;

  const auto latitude = ParseAngle(line.substr(13), false);
  const auto longitude = ParseAngle(line.substr(21), true);
  if (!latitude || !longitude)
    return false;

  Waypoint wp = Create(GeoPoint::FromDegrees(*longitude, *latitude));

  wp.name = Decode(CutField(line.substr(0, std::min<std::size_t>(line.size(), 13)), 12));

  {
    std::string_view e = line.substr(30);
    if (const auto elevation = ReadDouble(e))
      wp.SetElevation(*elevation, ElevationSource::File);
    else
      factory.FallbackElevation(wp);
  }

  if (line.size() < 36) {
    wp.flags.turn_point = true;
    waypoints.Append(std::move(wp));
    return true;
  }

  wp.comment = Decode(CutField(line.substr(35), 9));

  auto default_rule = [&wp, line] {
    wp.flags.turn_point = true;
    if (line[35] == '1')
      wp.type = Waypoint::Type::Airport;
  };

  if (line.size() < 46) {
    default_rule();
  } else {
    const char a = char(std::toupper((unsigned char)line[45]));
    const char b = line.size() > 46 ? char(std::toupper((unsigned char)line[46])) : 0;
    wp.flags.turn_point = false;

    if (a == 'W' && b == 'P') {
      wp.flags.turn_point = true;
    } else if (a == 'W' && b == 'A') {
      wp.flags.turn_point = true;
      wp.type = Waypoint::Type::Airport;
    } else if (a == 'W' && b == 'L') {
      wp.flags.turn_point = true;
      wp.type = Waypoint::Type::Landable;
    } else if (a == 'H' && b == 'A') {
      wp.flags.turn_point = true;
      wp.flags.home = true;
      wp.type = Waypoint::Type::Airport;
    } else if (a == 'L' && b == 'F') {
      wp.type = Waypoint::Type::Landable;
    } else
      default_rule();
  }

  waypoints.Append(std::move(wp));
  return true;
}
