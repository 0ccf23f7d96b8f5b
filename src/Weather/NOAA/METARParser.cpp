#include "METAR.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/StringStrip.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

bool
IsDigit(char c) noexcept
{
  return c >= '0' && c <= '9';
}

bool
IsLetter(char c) noexcept
{
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool
AllDigits(std::string_view s) noexcept
{
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

bool
EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept
{
  return a.size() == b.size() &&
    std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
      return std::toupper((unsigned char)x) == std::toupper((unsigned char)y);
    });
}

unsigned
ParseTwoDigits(const char *p) noexcept
{
  return unsigned(p[0] - '0') * 10 + unsigned(p[1] - '0');
}

/** "50-02N" or "50-02-30N" with @p positive and @p negative hemisphere
    letters; degrees, or NaN. */
double
ParseDMS(std::string_view s, char positive, char negative) noexcept
{
  if (s.size() < 2)
    return NAN;

  const char hemisphere = char(std::toupper((unsigned char)s.back()));
  if (hemisphere != positive && hemisphere != negative)
    return NAN;
  s.remove_suffix(1);

  double parts[3] = {0, 0, 0};
  unsigned n = 0;
  while (true) {
    const auto dash = s.find('-');
    const std::string_view part = s.substr(0, dash);
    if (!AllDigits(part) || n >= 3)
      return NAN;
    double value = 0;
    for (char c : part)
      value = value * 10 + (c - '0');
    parts[n++] = value;
    if (dash == s.npos)
      break;
    s.remove_prefix(dash + 1);
  }

  if (n < 2 || parts[1] >= 60 || parts[2] >= 60)
    return NAN;

  const double degrees = parts[0] + parts[1] / 60. + parts[2] / 3600.;
  return hemisphere == negative ? -degrees : degrees;
}

/** An integer in degrees Celsius with "M" for minus. */
bool
ParseCelsius(std::string_view s, double &kelvin) noexcept
{
  bool negative = false;
  if (!s.empty() && (s.front() == 'M' || s.front() == 'm')) {
    negative = true;
    s.remove_prefix(1);
  }
  if (!AllDigits(s) || s.size() > 3)
    return false;
  int value = 0;
  for (char c : s)
    value = value * 10 + (c - '0');
  kelvin = (negative ? -value : value) + 273.15;
  return true;
}

/** Sign digit and three digits of tenths. */
double
ParsePreciseCelsius(const char *p) noexcept
{
  const int tenths = (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
  return (p[0] == '1' ? -tenths : tenths) / 10. + 273.15;
}

bool
IsTemperatureToken(std::string_view t) noexcept
{
  return t.find('/') != t.npos &&
    std::all_of(t.begin(), t.end(), [](char c) {
      return IsDigit(c) || c == '/' || c == 'M' || c == 'm';
    });
}

} // namespace

void
ParseDecodedHeader(const char *decoded, ParsedMETAR &parsed) noexcept
{
  const std::string_view text{decoded};
  const auto lf = text.find('\n');
  if (lf == text.npos)
    return;

  const std::string_view line = text.substr(0, lf);
  const auto open = line.find('(');
  if (open == line.npos)
    return;
  const auto close = line.find(')', open);
  if (close == line.npos)
    return;

  std::string_view name = StripRightView(line.substr(0, open));
  if (name.size() > sizeof(parsed.name) - 1)
    name = name.substr(0, sizeof(parsed.name) - 1);
  std::copy(name.begin(), name.end(), parsed.name);
  parsed.name[name.size()] = 0;
  parsed.name_available = true;

  std::string_view rest = line.substr(close + 1);
  while (!rest.empty() && rest.front() == ' ')
    rest.remove_prefix(1);

  const auto blank = rest.find(' ');
  if (blank == rest.npos)
    return;
  const double latitude = ParseDMS(rest.substr(0, blank), 'N', 'S');
  if (std::isnan(latitude))
    return;

  rest.remove_prefix(blank + 1);
  const double longitude = ParseDMS(rest.substr(0, rest.find(' ')), 'E', 'W');
  if (std::isnan(longitude) || std::fabs(latitude) > 90 ||
      std::fabs(longitude) > 180)
    return;

  parsed.location = GeoPoint(Angle::Degrees(longitude),
                             Angle::Degrees(latitude));
  parsed.location_available = true;
}

bool
ParseMETAR(const char *content, ParsedMETAR &parsed) noexcept
{
  std::string_view text = StripRightView(content);
  if (!text.empty() && text.back() == '=')
    text.remove_suffix(1);

  std::vector<std::string_view> tokens;
  for (std::size_t start = 0; start <= text.size();) {
    const auto blank = text.find(' ', start);
    const auto end = blank == text.npos ? text.size() : blank;
    if (end > start)
      tokens.push_back(text.substr(start, end - start));
    start = end + 1;
  }

  /* 1: the station */
  std::size_t i = 0;
  for (; i < tokens.size(); ++i)
    if (tokens[i].size() == 4 &&
        std::all_of(tokens[i].begin(), tokens[i].end(), IsLetter))
      break;
  if (i >= tokens.size())
    return false;
  std::copy(tokens[i].begin(), tokens[i].end(), parsed.icao_code);
  parsed.icao_code[4] = 0;

  /* 2: the time group */
  if (++i >= tokens.size())
    return false;
  {
    const std::string_view t = tokens[i];
    if (t.size() != 7 || (t[6] != 'Z' && t[6] != 'z') ||
        !AllDigits(t.substr(0, 6)))
      return false;
    parsed.day_of_month = std::uint8_t(ParseTwoDigits(t.data()));
    parsed.hour = std::uint8_t(ParseTwoDigits(t.data() + 2));
    parsed.minute = std::uint8_t(ParseTwoDigits(t.data() + 4));
  }
  std::size_t position = i + 1;

  /* 3: the wind, then 4: the visibility right after it */
  for (std::size_t j = position; j < tokens.size(); ++j) {
    const std::string_view t = tokens[j];
    if (t.size() != 7 && t.size() != 8)
      continue;

    const bool variable = EqualsIgnoreCase(t.substr(0, 3), "VRB") &&
      AllDigits(t.substr(3, 2));
    if (!variable && !AllDigits(t.substr(0, 5)))
      continue;

    const std::string_view unit = t.substr(5);
    const bool knots = EqualsIgnoreCase(unit, "KT");
    if (!knots && !EqualsIgnoreCase(unit, "MPS"))
      return false;

    if (!variable) {
      const unsigned bearing = unsigned(t[0] - '0') * 100 +
        ParseTwoDigits(t.data() + 1);
      const unsigned speed = ParseTwoDigits(t.data() + 3);
      parsed.wind.bearing = Angle::Degrees(bearing);
      parsed.wind.speed = knots
        ? Units::ToSysUnit(speed, Unit::KNOTS)
        : double(speed);
      parsed.wind_available = true;
    }

    position = j + 1;
    if (position < tokens.size()) {
      const std::string_view v = tokens[position];
      if (v.size() == 4 && AllDigits(v)) {
        parsed.visibility = unsigned(ParseTwoDigits(v.data()) * 100 +
                                     ParseTwoDigits(v.data() + 2));
        parsed.visibility_available = true;
        ++position;
      } else if (EqualsIgnoreCase(v, "CAVOK")) {
        parsed.cavok = true;
        ++position;
      }
    }
    break;
  }

  /* 5: temperature and dew point */
  for (std::size_t j = position; j < tokens.size(); ++j) {
    const std::string_view t = tokens[j];
    if (!IsTemperatureToken(t))
      continue;

    const auto slash = t.find('/');
    double temperature, dew_point;
    if (!ParseCelsius(t.substr(0, slash), temperature) ||
        !ParseCelsius(t.substr(slash + 1), dew_point))
      return false;
    parsed.temperature = temperature;
    parsed.dew_point = dew_point;
    parsed.temperatures_available = true;
    position = j + 1;
    break;
  }

  /* 6: the pressure */
  for (std::size_t j = position; j < tokens.size(); ++j) {
    const std::string_view t = tokens[j];
    if (t.size() < 4 || t.size() > 5 || (t[0] != 'Q' && t[0] != 'A'))
      continue;
    const std::string_view number = t.substr(1);
    if (!IsDigit(number[0]))
      continue;
    if (!AllDigits(number) || (t[0] == 'A' && number.size() != 4))
      return false;

    unsigned value = 0;
    for (char c : number)
      value = value * 10 + unsigned(c - '0');
    parsed.qnh = t[0] == 'Q'
      ? double(value)
      : Units::ToSysUnit(value / 100., Unit::INCH_MERCURY);
    parsed.qnh_available = true;
    position = j + 1;
    break;
  }

  /* 7: the precise temperatures of the remarks */
  for (std::size_t j = position; j < tokens.size(); ++j) {
    const std::string_view t = tokens[j];
    if (t.size() != 9 || (t[0] != 'T' && t[0] != 't') ||
        !AllDigits(t.substr(1)))
      continue;
    parsed.temperature = ParsePreciseCelsius(t.data() + 1);
    parsed.dew_point = ParsePreciseCelsius(t.data() + 5);
    parsed.temperatures_available = true;
    break;
  }

  return true;
}

bool
ParseDecoded(const METAR &metar, ParsedMETAR &parsed) noexcept
{
  parsed.ClearFlags();
  if (metar.decoded[0] != 0)
    ParseDecodedHeader(metar.decoded, parsed);
  return ParseMETAR(metar.content, parsed);
}
