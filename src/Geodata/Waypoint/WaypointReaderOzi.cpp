#include "WaypointReaderBase.hpp"
#include "ReaderUtil.hpp"
#include "Waypoints.hpp"
#include "Foundation/Util/StringSplit.hpp"
#include "Foundation/Util/StringStrip.hpp"

#include <array>

using namespace WaypointText;

namespace {

/** decimal degrees at the start of the field (at most 39 characters) */
std::optional<double>
ParseDegrees(std::string_view s) noexcept
{
  s = s.substr(0, std::min<std::size_t>(s.size(), 39));
  return ReadDouble(s);
}

} // namespace

bool
WaypointReaderOzi::ParseLine(std::string_view line, Waypoints &waypoints)
{
  if (StripString(line).empty())
    return true;

  if (header_lines > 0) {
    --header_lines;
    return true;
  }

  std::array<std::string_view, 15> fields{};
  StringSplitter splitter{line, ','};
  for (auto &field : fields) {
    const std::string_view token = splitter.Next();
    if (IsNullView(token))
      break;
    field = StripString(token);
  }

  const auto latitude = ParseDegrees(fields[2]);
  const auto longitude = ParseDegrees(fields[3]);
  if (!latitude || !longitude)
    return false;

  Waypoint wp = Create(GeoPoint::FromDegrees(*longitude, *latitude));
  wp.name = Decode(fields[1]);
  wp.comment = Decode(fields[10]);

  /* feet; -777 means none */
  std::optional<double> elevation;
  if (IsInteger(fields[14]) && fields[14] != "-777") {
    std::string_view s = fields[14];
    if (const auto feet = ReadInteger(s))
      elevation = *feet * 0.3048;
  }

  if (elevation)
    wp.SetElevation(*elevation, ElevationSource::File);
  else
    factory.FallbackElevation(wp);

  waypoints.Append(std::move(wp));
  return true;
}
