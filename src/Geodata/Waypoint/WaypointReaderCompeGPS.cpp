#include "WaypointReaderBase.hpp"
#include "ReaderUtil.hpp"
#include "UTMToGeoPoint.hpp"
#include "Waypoints.hpp"

#include <cctype>

using namespace WaypointText;

namespace {

/** "47.1234567ºN": decimal degrees, then the first of N, E, S, W
    (either case) before the next space decides the sign */
std::optional<double>
ParseDegrees(std::string_view &s) noexcept
{
  const auto value = ReadDouble(s);
  if (!value)
    return std::nullopt;

  std::optional<bool> negative;
  while (!s.empty() && s.front() != ' ') {
    if (!negative) {
      switch (std::toupper((unsigned char)s.front())) {
      case 'N':
      case 'E':
        negative = false;
        break;
      case 'S':
      case 'W':
        negative = true;
        break;
      }
    }
    s.remove_prefix(1);
  }

  if (!negative)
    return std::nullopt;
  return *negative ? -*value : *value;
}

/** the rest after the next space; empty without one */
std::string_view
AfterSpace(std::string_view s) noexcept
{
  const auto space = s.find(' ');
  return space == s.npos ? std::string_view{} : s.substr(space + 1);
}

} // namespace

bool
WaypointReaderCompeGPS::ParseLine(std::string_view line, Waypoints &waypoints)
{
  if (line.starts_with("U  0")) {
    is_utm = true;
    return true;
  }

  if (line.empty() || line.front() != 'W')
    /* 'G', 'B' and every other kind of line */
    return true;

  std::string_view s = SkipSpaces(line.substr(1));
  const auto name_end = s.find(' ');
  const std::string_view name = s.substr(0, name_end);
  if (name.empty())
    return false;
  s = name_end == s.npos ? std::string_view{} : SkipSpaces(s.substr(name_end));

  std::optional<GeoPoint> location;
  if (is_utm) {
    const auto zone = ReadInteger(s);
    if (!zone || *zone < 1 || *zone > 60 || s.empty() ||
        !std::isalpha((unsigned char)s.front()))
      return false;
    const char letter = char(std::toupper((unsigned char)s.front()));
    s.remove_prefix(1);

    const auto easting = ReadInteger(s);
    if (!easting || s.empty() || s.front() != ' ')
      return false;
    const auto northing = ReadInteger(s);
    if (!northing || s.empty() || s.front() != ' ')
      return false;

    location = UTMToGeoPoint(unsigned(*zone), letter, double(*easting),
                             double(*northing));
  } else {
    if (s.empty() || s.front() != 'A')
      return false;
    s = SkipSpaces(s.substr(1));

    const auto latitude = ParseDegrees(s);
    if (!latitude)
      return false;
    const auto longitude = ParseDegrees(s);
    if (!longitude)
      return false;
    location = GeoPoint::FromDegrees(*longitude, *latitude);
  }

  Waypoint wp = Create(*location);
  wp.name = Decode(name);

  /* date and time, then the elevation in metres */
  s = AfterSpace(AfterSpace(SkipSpaces(s)));
  std::string_view e = s;
  if (!e.empty() && e.front() != ' ' && e.front() != '\t') {
    if (const auto elevation = ReadDouble(e)) {
      wp.SetElevation(*elevation, ElevationSource::File);
      s = e;
    } else
      factory.FallbackElevation(wp);
  } else
    factory.FallbackElevation(wp);

  wp.comment = Decode(SkipSpaces(s));

  waypoints.Append(std::move(wp));
  return true;
}
