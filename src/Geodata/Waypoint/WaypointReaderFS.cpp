#include "WaypointReaderBase.hpp"
#include "ReaderUtil.hpp"
#include "UTMToGeoPoint.hpp"
#include "Waypoints.hpp"

#include <cctype>

using namespace WaypointText;

namespace {

/** a number that must be followed by a space */
template<typename T>
bool
FollowedBySpace(const std::optional<T> &value, std::string_view rest) noexcept
{
  return value && !rest.empty() && rest.front() == ' ';
}

/** "N 47 25 15.00 ": hemisphere, degrees, minutes, seconds */
std::optional<double>
ParseAngle(std::string_view s) noexcept
{
  if (s.empty())
    return std::nullopt;

  bool negative;
  switch (s.front()) {
  case 'N':
  case 'n':
  case 'E':
  case 'e':
    negative = false;
    break;
  case 'S':
  case 's':
  case 'W':
  case 'w':
    negative = true;
    break;
  default:
    return std::nullopt;
  }
  s.remove_prefix(1);

  const auto degrees = ReadInteger(s);
  if (!FollowedBySpace(degrees, s))
    return std::nullopt;
  const auto minutes = ReadInteger(s);
  if (!FollowedBySpace(minutes, s))
    return std::nullopt;
  const auto seconds = ReadDouble(s);
  if (!FollowedBySpace(seconds, s))
    return std::nullopt;

  const double value = *degrees + *minutes / 60. + *seconds / 3600.;
  return negative ? -value : value;
}

/** "32T 712345 5255555 ": zone, band letter, easting, northing */
std::optional<GeoPoint>
ParseUTM(std::string_view s) noexcept
{
  const auto zone = ReadInteger(s);
  if (!zone || *zone < 1 || *zone > 60 || s.empty())
    return std::nullopt;

  const char letter = s.front();
  if (!std::isalpha((unsigned char)letter))
    return std::nullopt;
  s.remove_prefix(1);

  const auto easting = ReadInteger(s);
  if (!FollowedBySpace(easting, s))
    return std::nullopt;
  const auto northing = ReadInteger(s);
  if (!FollowedBySpace(northing, s))
    return std::nullopt;

  return UTMToGeoPoint(unsigned(*zone), char(std::toupper((unsigned char)letter)),
                       double(*easting), double(*northing));
}

} // namespace

bool
WaypointReaderFS::ParseLine(std::string_view line, Waypoints &waypoints)
{
  if (line.empty())
    return true;

  if (line.front() == '$') {
    if (line.starts_with("$FormatUTM"))
      is_utm = true;
    return true;
  }

  std::optional<GeoPoint> location;
  std::size_t elevation_column, comment_column;

  if (is_utm) {
    if (line.size() < 39)
      return false;
    location = ParseUTM(line.substr(9));
    elevation_column = 32;
    comment_column = 38;
  } else {
    if (line.size() <= 46)
      return false;
    const auto latitude = ParseAngle(line.substr(10));
    const auto longitude = ParseAngle(line.substr(27));
    if (latitude && longitude)
      location = GeoPoint::FromDegrees(*longitude, *latitude);
    elevation_column = 41;
    comment_column = 47;
  }

  if (!location)
    return false;

  Waypoint wp = Create(*location);
  wp.name = Decode(line.substr(0, 8));

  {
    std::string_view e = FromColumn(line, elevation_column);
    if (const auto elevation = ReadInteger(e))
      wp.SetElevation(double(*elevation), ElevationSource::File);
    else
      factory.FallbackElevation(wp);
  }

  if (line.size() > comment_column)
    wp.comment = Decode(line.substr(comment_column));

  waypoints.Append(std::move(wp));
  return true;
}
