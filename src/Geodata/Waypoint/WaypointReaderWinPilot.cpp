#include "WaypointReaderBase.hpp"
#include "ReaderUtil.hpp"
#include "Waypoints.hpp"
#include "Foundation/Util/NumberParser.hpp"
#include "Foundation/Util/StringSplit.hpp"

#include <algorithm>
#include <array>

using namespace WaypointText;

namespace {

bool
IsDigit(char ch) noexcept
{
  return ch >= '0' && ch <= '9';
}

/** "DD:MM.mmmm" or "DD:MM:SS" with the hemisphere letter at the end */
std::optional<double>
ParseAngle(std::string_view s, bool longitude) noexcept
{
  if (s.empty())
    return std::nullopt;

  bool negative;
  const char hemisphere = s.back();
  if (hemisphere == (longitude ? 'E' : 'N'))
    negative = false;
  else if (hemisphere == (longitude ? 'W' : 'S'))
    negative = true;
  else
    return std::nullopt;
  s.remove_suffix(1);

  const auto [degrees_text, rest] = SplitString(s, ':');
  if (IsNullView(rest) || rest.size() < 5)
    return std::nullopt;

  const auto degrees = ParseUnsigned(degrees_text);
  if (!degrees || !IsDigit(rest[0]) || !IsDigit(rest[1]))
    return std::nullopt;

  const unsigned minutes = unsigned(rest[0] - '0') * 10 + unsigned(rest[1] - '0');
  if (minutes > 59)
    return std::nullopt;

  double value = std::min<unsigned>(*degrees, longitude ? 180 : 90) + minutes / 60.;

  const std::string_view tail = rest.substr(3);
  if (rest[2] == '.') {
    /* 1 to 4 digits of decimal minutes */
    if (tail.empty() || tail.size() > 4 || !std::all_of(tail.begin(), tail.end(), IsDigit))
      return std::nullopt;
    double fraction = 0, scale = 0.1;
    for (const char ch : tail) {
      fraction += (ch - '0') * scale;
      scale /= 10;
    }
    value += fraction / 60.;
  } else if (rest[2] == ':') {
    if (tail.size() != 2 || !IsDigit(tail[0]) || !IsDigit(tail[1]))
      return std::nullopt;
    const unsigned seconds = unsigned(tail[0] - '0') * 10 + unsigned(tail[1] - '0');
    if (seconds > 59)
      return std::nullopt;
    value += seconds / 3600.;
  } else
    return std::nullopt;

  return negative ? -value : value;
}

/** "512M", "1680F"; a number without unit gives nothing */
std::optional<double>
ParseAltitude(std::string_view s) noexcept
{
  if (s.empty())
    return std::nullopt;

  double factor;
  switch (s.back()) {
  case 'F':
  case 'f':
    factor = 0.3048;
    break;
  case 'M':
  case 'm':
    factor = 1;
    break;
  default:
    return std::nullopt;
  }
  s.remove_suffix(1);

  if (!IsInteger(s))
    return std::nullopt;

  std::string_view t = s;
  const auto value = ReadInteger(t);
  if (!value)
    return std::nullopt;
  return *value * factor;
}

/** the leading decimal digits of a runway half ("07" → 7); nothing
    without a digit */
std::optional<unsigned>
ParseRunwayHalf(std::string_view s) noexcept
{
  if (s.empty() || !IsDigit(s.front()))
    return std::nullopt;
  unsigned value = 0;
  for (const char ch : s) {
    if (!IsDigit(ch))
      break;
    value = value * 10 + unsigned(ch - '0');
  }
  return value;
}

/**
 * A runway like "0725" as the last word of the comment: both ends of one
 * runway, in tens of degrees.
 */
std::optional<unsigned>
ParseRunwayDirection(std::string_view comment) noexcept
{
  std::string_view word = comment;
  if (const auto space = comment.rfind(' ');
      space != comment.npos && space + 1 < comment.size())
    word = comment.substr(space + 1);
  if (const auto space = word.find(' '); space != word.npos)
    word = word.substr(0, space);

  if (word.size() != 4)
    return std::nullopt;

  const auto a = ParseRunwayHalf(word.substr(0, 2));
  const auto b = ParseRunwayHalf(word.substr(2, 2));
  if (!a || !b)
    return std::nullopt;

  unsigned d1 = *a * 10, d2 = *b * 10;
  if (d1 > 360 || d2 > 360)
    return std::nullopt;

  if (d2 == 360)
    d2 = 0;

  if (d1 == 360) {
    if (d2 == 0 || d2 == 180)
      return 0;
    return std::nullopt;
  }

  if (d2 == d1 || d2 == (d1 + 180) % 360)
    return d1;

  return std::nullopt;
}

} // namespace

bool
WaypointReaderWinPilot::ParseLine(std::string_view line, Waypoints &waypoints)
{
  if (line.empty() || line.front() == '*')
    return true;

  std::array<std::string_view, 7> fields{};
  StringSplitter splitter{line, ','};
  for (auto &field : fields) {
    const std::string_view token = splitter.Next();
    if (IsNullView(token))
      break;
    field = token;
  }

  const auto latitude = ParseAngle(fields[1], false);
  const auto longitude = ParseAngle(fields[2], true);
  if (!latitude || !longitude)
    return false;

  if (fields[5].empty())
    return false;

  Waypoint wp = Create(GeoPoint::FromDegrees(*longitude, *latitude));

  if (const auto altitude = ParseAltitude(fields[3]))
    wp.SetElevation(*altitude, ElevationSource::File);
  else
    factory.FallbackElevation(wp);

  for (const char ch : fields[4]) {
    switch (ch) {
    case 'A':
    case 'a':
      wp.type = Waypoint::Type::Airport;
      break;
    case 'L':
    case 'l':
      if (wp.type != Waypoint::Type::Airport)
        wp.type = Waypoint::Type::Landable;
      break;
    case 'T':
    case 't':
      wp.flags.turn_point = true;
      break;
    case 'H':
    case 'h':
      wp.flags.home = true;
      break;
    case 'S':
    case 's':
      wp.flags.start_point = true;
      break;
    case 'F':
    case 'f':
      wp.flags.finish_point = true;
      break;
    }
  }

  wp.name = Decode(fields[5]);

  if (const auto direction = ParseRunwayDirection(fields[6]))
    wp.runway.direction = *direction;
  wp.comment = Decode(fields[6]);

  waypoints.Append(std::move(wp));
  return true;
}
