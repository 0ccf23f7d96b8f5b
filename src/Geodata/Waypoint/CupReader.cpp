#include "CupReader.hpp"
#include "Factory.hpp"
#include "SkippedLines.hpp"
#include "Waypoints.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/CSVReader.hpp"
#include "Foundation/IO/Latin1Decoder.hpp"
#include "Foundation/Util/NumberParser.hpp"
#include "Foundation/Util/StringCompare.hpp"
#include "Foundation/Util/StringSplit.hpp"

#include <array>
#include <cmath>

namespace {

constexpr double FEET = 0.3048;
constexpr double STATUTE_MILE = 1609.344;
constexpr double NAUTICAL_MILE = 1852;

bool
RemoveEitherSuffix(std::string_view &s, std::string_view lower,
                   std::string_view upper) noexcept
{
  return RemoveSuffix(s, lower) || RemoveSuffix(s, upper);
}

Waypoint::Type
StyleToType(unsigned style) noexcept
{
  using Type = Waypoint::Type;
  switch (style) {
  case 2:
  case 4:
  case 5:
    return Type::Airport;
  case 3: return Type::Landable;
  case 6: return Type::MountainPass;
  case 7: return Type::MountainTop;
  case 8: return Type::TransmitterMast;
  case 9: return Type::Vor;
  case 10: return Type::Ndb;
  case 11: return Type::Tower;
  case 12: return Type::Dam;
  case 13: return Type::Tunnel;
  case 14: return Type::Bridge;
  case 15: return Type::PowerPlant;
  case 16: return Type::Castle;
  case 17: return Type::Intersection;
  case 18: return Type::Marker;
  case 19: return Type::ControlPoint;
  case 20: return Type::PgTakeOff;
  case 21: return Type::PgLandingZone;
  default: return Type::Turnpoint;
  }
}

/** a runway length or width: kept when above 0 and at most 30 km */
uint16_t
ParseRunwayDistance(std::string_view text) noexcept
{
  const auto metres = ParseCupDistance(text);
  if (!metres || !(*metres > 0) || *metres > 30000)
    return 0;
  return uint16_t(std::lround(*metres));
}

std::string
Decode(Latin1Decoder &decoder, std::string_view text)
{
  return std::string{DecodeTextLine(decoder, text)};
}

constexpr std::string_view TASK_MARKER = "-----Related Tasks-----";

} // namespace

std::optional<double>
ParseCupCoordinate(std::string_view text, bool longitude) noexcept
{
  if (text.empty())
    return std::nullopt;

  bool negative;
  switch (text.back()) {
  case 'N':
    if (longitude)
      return std::nullopt;
    negative = false;
    break;
  case 'S':
    if (longitude)
      return std::nullopt;
    negative = true;
    break;
  case 'E':
    if (!longitude)
      return std::nullopt;
    negative = false;
    break;
  case 'W':
    if (!longitude)
      return std::nullopt;
    negative = true;
    break;
  default:
    return std::nullopt;
  }
  text.remove_suffix(1);

  const auto [whole, fraction] = SplitString(text, '.');
  if (IsNullView(fraction) || fraction.size() != 3)
    return std::nullopt;

  const auto number = ParseUnsigned(whole);
  const auto thousandths = ParseUnsigned(fraction);
  if (!number || !thousandths)
    return std::nullopt;

  const unsigned minutes = *number % 100;
  /* "4875.000N" is not 49°15': such a row is unreadable */
  if (minutes >= 60)
    return std::nullopt;

  const double degrees = std::min<unsigned>(*number / 100, longitude ? 180 : 90);
  const double value = degrees + minutes / 60. + *thousandths / 60000.;
  return negative ? -value : value;
}

std::optional<double>
ParseCupDistance(std::string_view text) noexcept
{
  double factor;
  if (RemoveEitherSuffix(text, "ml", "ML"))
    factor = STATUTE_MILE;
  else if (RemoveEitherSuffix(text, "nm", "NM"))
    factor = NAUTICAL_MILE;
  else if (RemoveEitherSuffix(text, "ft", "FT"))
    factor = FEET;
  else if (RemoveEitherSuffix(text, "m", "M"))
    factor = 1;
  else
    return std::nullopt;

  const auto value = ParseDouble(text);
  if (!value)
    return std::nullopt;
  return *value * factor;
}

double
ParseCupTaskDistance(std::string_view text) noexcept
{
  double factor = 1;
  if (RemoveEitherSuffix(text, "ml", "ML"))
    factor = STATUTE_MILE;
  else if (RemoveEitherSuffix(text, "nm", "NM"))
    factor = NAUTICAL_MILE;
  else
    RemoveEitherSuffix(text, "m", "M");

  const auto value = ParseDouble(text);
  return value ? *value * factor : 0.;
}

bool
ParseSeeYouFile(const WaypointFactory &factory, Waypoints &waypoints,
                BufferedReader &reader, std::string_view source_name)
{
  Latin1Decoder decoder;
  SkippedLines skipped(source_name);

  std::array<std::string_view, 14> fields;

  /* the old layout until a header names "rwwidth" */
  bool has_width = false;
  bool first = true;

  while (true) {
    const unsigned n = CSVReader::ReadRow(reader, fields);
    if (n == 0)
      return false;

    const unsigned line = reader.GetLineNumber();

    if (first) {
      first = false;

      /* let a byte-order mark fix the file's encoding */
      if (fields[0].starts_with("\xef\xbb\xbf"))
        fields[0] = DecodeTextLine(decoder, fields[0]);

      if (n > 3 && StringIsEqualIgnoreCase(fields[3], "lat")) {
        has_width = n > 9 && StringIsEqualIgnoreCase(fields[9], "rwwidth");
        continue;
      }
    }

    if (n == 1 && StringIsEqualIgnoreCase(fields[0], TASK_MARKER))
      return true;

    if ((n == 1 && fields[0].empty()) || fields[0].starts_with('*'))
      continue;

    if (n <= 4) {
      skipped.Add(line);
      continue;
    }

    const auto latitude = ParseCupCoordinate(fields[3], false);
    const auto longitude = ParseCupCoordinate(fields[4], true);
    if (!latitude || !longitude || fields[0].empty()) {
      skipped.Add(line);
      continue;
    }

    Waypoint wp = factory.Create(GeoPoint::FromDegrees(*longitude, *latitude).Normalize());
    wp.name = Decode(decoder, fields[0]);
    wp.shortname = Decode(decoder, fields[1]);

    /* elevation */
    {
      std::optional<double> elevation;
      std::string_view e = fields[5];
      if (n > 5 && !e.empty()) {
        if (RemoveEitherSuffix(e, "ft", "FT")) {
          if (const auto v = ParseDouble(e))
            elevation = *v * FEET;
        } else if (RemoveEitherSuffix(e, "m", "M")) {
          elevation = ParseDouble(e);
        }
      }

      if (elevation)
        wp.SetElevation(*elevation, ElevationSource::File);
      else
        factory.FallbackElevation(wp);
    }

    if (n > 6 && !fields[6].empty())
      if (const auto style = ParseUnsigned(fields[6]))
        wp.type = StyleToType(*style);

    wp.flags.turn_point = true;

    const unsigned freq_column = has_width ? 10 : 9;
    const unsigned desc_column = has_width ? 11 : 10;

    if (wp.IsLandable()) {
      if (n > freq_column && !fields[freq_column].empty())
        wp.radio_frequency = RadioFrequency::Parse(fields[freq_column]);

      if (n > 8 && !fields[8].empty())
        wp.runway.length = ParseRunwayDistance(fields[8]);

      if (has_width && n > 9 && !fields[9].empty())
        wp.runway.width = ParseRunwayDistance(fields[9]);

      if (n > 7 && !fields[7].empty())
        if (const auto direction = ParseUnsigned(fields[7]);
            direction && *direction <= 360)
          wp.runway.direction = *direction == 360 ? 0 : *direction;
    }

    if (n > desc_column) {
      if (fields[desc_column].starts_with("Hotspot"))
        wp.type = Waypoint::Type::ThermalHotspot;
      wp.comment = Decode(decoder, fields[desc_column]);
    }

    if (n > 12)
      wp.details = Decode(decoder, fields[12]);

    if (n > 13 && !fields[13].empty())
      for (const std::string_view name : StringSplitter{fields[13], ';'})
        if (!name.empty())
          wp.files.push_back(Decode(decoder, name));

    waypoints.Append(std::move(wp));
  }
}
