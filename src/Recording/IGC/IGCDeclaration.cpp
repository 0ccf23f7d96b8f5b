#include "IGCDeclaration.hpp"

#include <cstddef>

namespace {

constexpr std::size_t kMaxNameLength = 255;

/** Exactly @p n decimal digits. */
std::optional<unsigned>
ParseDigits(std::string_view text, std::size_t n) noexcept
{
  if (text.size() < n)
    return std::nullopt;

  unsigned value = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const char ch = text[i];
    if (ch < '0' || ch > '9')
      return std::nullopt;
    value = value * 10 + unsigned(ch - '0');
  }
  return value;
}

IGCDate
ParseDate(std::string_view text) noexcept
{
  const auto day = ParseDigits(text.substr(0, 2), 2);
  const auto month = ParseDigits(text.substr(2, 2), 2);
  const auto year = ParseDigits(text.substr(4, 2), 2);
  if (!day || !month || !year || *day < 1 || *day > 31 || *month < 1 || *month > 12)
    return {};
  return {2000 + *year, *month, *day};
}

std::string
TakeName(std::string_view rest)
{
  return std::string{rest.substr(0, kMaxNameLength)};
}

} // namespace

bool
ParseIGCDeclarationHeader(std::string_view line, IGCDeclarationHeader &header) noexcept
{
  if (line.size() < 25 || line[0] != 'C')
    return false;

  const IGCDate declaration = ParseDate(line.substr(1, 6));
  if (!declaration.IsPlausible())
    return false;

  const auto hour = ParseDigits(line.substr(7, 2), 2);
  const auto minute = ParseDigits(line.substr(9, 2), 2);
  const auto second = ParseDigits(line.substr(11, 2), 2);
  if (!hour || !minute || !second || *hour >= 24 || *minute >= 60 || *second >= 60)
    return false;

  /* "%02u" also takes one digit followed by another character */
  unsigned count;
  if (const auto two = ParseDigits(line.substr(23, 2), 2))
    count = *two;
  else if (const auto one = ParseDigits(line.substr(23, 1), 1))
    count = *one;
  else
    return false;
  if (count >= 100)
    return false;

  try {
    header.task_name = TakeName(line.substr(25));
  } catch (...) {
    return false;
  }

  header.declaration_date = declaration;
  header.declaration_time = *hour * 3600 + *minute * 60 + *second;
  header.flight_date = ParseDate(line.substr(13, 6));
  for (unsigned i = 0; i < 4; ++i)
    header.task_id[i] = line[19 + i];
  header.task_id[4] = 0;
  header.num_turnpoints = count;
  return true;
}

std::optional<GeoPoint>
ParseIGCLocation(std::string_view text) noexcept
{
  if (text.size() < 17)
    return std::nullopt;

  const auto lat_deg = ParseDigits(text.substr(0, 2), 2);
  const auto lat_min = ParseDigits(text.substr(2, 5), 5);
  const char lat_hemisphere = text[7];
  const auto lon_deg = ParseDigits(text.substr(8, 3), 3);
  const auto lon_min = ParseDigits(text.substr(11, 5), 5);
  const char lon_hemisphere = text[16];

  if (!lat_deg || !lat_min || !lon_deg || !lon_min || *lat_deg > 89 || *lat_min > 59999 ||
      *lon_deg > 179 || *lon_min > 59999 ||
      (lat_hemisphere != 'N' && lat_hemisphere != 'S') ||
      (lon_hemisphere != 'E' && lon_hemisphere != 'W'))
    return std::nullopt;

  double latitude = *lat_deg + *lat_min / 60000.;
  if (lat_hemisphere == 'S')
    latitude = -latitude;
  double longitude = *lon_deg + *lon_min / 60000.;
  if (lon_hemisphere == 'W')
    longitude = -longitude;

  return GeoPoint::FromDegrees(longitude, latitude);
}

bool
ParseIGCDeclarationTurnpoint(std::string_view line, IGCDeclarationTurnpoint &tp) noexcept
{
  if (line.size() < 18 || line[0] != 'C')
    return false;

  const auto location = ParseIGCLocation(line.substr(1));
  if (!location)
    return false;

  try {
    tp.name = TakeName(line.substr(18));
  } catch (...) {
    return false;
  }
  tp.location = *location;
  return true;
}
