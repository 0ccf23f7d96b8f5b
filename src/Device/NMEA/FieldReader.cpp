#include "FieldReader.hpp"
#include "Foundation/Geo/Angle.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Time/BrokenTime.hpp"
#include "Foundation/Units/Units.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "TaskGlide/SpeedVector.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr bool
IsDigit(char ch) noexcept
{
  return ch >= '0' && ch <= '9';
}

/* the blanks that the C library's conversions skip */
constexpr bool
IsBlank(char ch) noexcept
{
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' ||
    ch == '\f' || ch == '\r';
}

std::string_view
SkipBlanks(std::string_view s) noexcept
{
  while (!s.empty() && IsBlank(s.front()))
    s.remove_prefix(1);
  return s;
}

/**
 * Takes an optional sign off @p s.
 *
 * @return true if it was a minus
 */
bool
TakeSign(std::string_view &s) noexcept
{
  if (s.empty() || (s.front() != '-' && s.front() != '+'))
    return false;

  const bool negative = s.front() == '-';
  s.remove_prefix(1);
  return negative;
}

/* digits of @p base that take the whole text, into 64 bits */
bool
ParseDigits(std::string_view s, unsigned base, std::uint64_t &value) noexcept
{
  if (s.empty())
    return false;

  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value,
                                   static_cast<int>(base));
  return ec == std::errc{} && ptr == s.data() + s.size();
}

bool
ParseInt(std::string_view s, int &value) noexcept
{
  s = SkipBlanks(s);
  const bool negative = TakeSign(s);

  std::uint64_t magnitude;
  if (!ParseDigits(s, 10, magnitude))
    return false;

  const std::uint64_t limit = negative
    ? std::uint64_t{std::numeric_limits<int>::max()} + 1
    : std::uint64_t{std::numeric_limits<int>::max()};
  if (magnitude > limit)
    return false;

  value = negative
    ? static_cast<int>(-static_cast<std::int64_t>(magnitude))
    : static_cast<int>(magnitude);
  return true;
}

bool
ParseUnsignedField(std::string_view s, unsigned base, bool allow_prefix,
                   unsigned &value) noexcept
{
  s = SkipBlanks(s);
  if (!s.empty() && s.front() == '+')
    s.remove_prefix(1);

  if (allow_prefix && s.size() > 2 && s[0] == '0' &&
      (s[1] == 'x' || s[1] == 'X'))
    s.remove_prefix(2);

  /* a minus would wrap the value around */
  std::uint64_t result;
  if (!ParseDigits(s, base, result) ||
      result > std::numeric_limits<unsigned>::max())
    return false;

  value = static_cast<unsigned>(result);
  return true;
}

/**
 * Degrees and minutes "dddmm.mmm" in degrees: at least one degree digit
 * (all digits, at most 180), two minute digits before the point and
 * minutes below 60.
 */
bool
ParseGeoAngleDegrees(std::string_view field, double &degrees) noexcept
{
  const auto point = field.find('.');
  if (point == field.npos || point < 3)
    return false;

  const std::size_t minutes_start = point - 2;
  if (!IsDigit(field[minutes_start]) || !IsDigit(field[minutes_start + 1]))
    return false;

  double minutes;
  if (!ParseNmeaDouble(field.substr(minutes_start), minutes) ||
      minutes < 0 || minutes >= 60)
    return false;

  unsigned whole_degrees = 0;
  for (const char ch : field.substr(0, minutes_start)) {
    if (!IsDigit(ch))
      return false;

    whole_degrees = whole_degrees * 10 + (ch - '0');
    if (whole_degrees > 180)
      return false;
  }

  degrees = whole_degrees + minutes / 60;
  return true;
}

bool
ParseDigitPair(const char *p, unsigned &value) noexcept
{
  if (!IsDigit(p[0]) || !IsDigit(p[1]))
    return false;

  value = (p[0] - '0') * 10 + (p[1] - '0');
  return true;
}

} // namespace

namespace {

constexpr double kPowersOf10[] = {
  1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
  1e12, 1e13, 1e14, 1e15,
};

/**
 * The common field "digits[.digits]" with at most 15 digits: mantissa and
 * power of ten are exact doubles, so one division rounds correctly.
 *
 * @return false if the text needs the general conversion
 */
inline bool
ParseShortDecimal(std::string_view s, double &value) noexcept
{
  if (s.size() > 16)
    return false;

  std::uint64_t mantissa = 0;
  unsigned digits = 0, fraction_digits = 0;
  bool point = false;
  for (const char ch : s) {
    if (IsDigit(ch)) {
      mantissa = mantissa * 10 + unsigned(ch - '0');
      ++digits;
      fraction_digits += point;
    } else if (ch == '.' && !point)
      point = true;
    else
      return false;
  }

  if (digits == 0 || digits > 15)
    return false;

  value = static_cast<double>(mantissa) / kPowersOf10[fraction_digits];
  return true;
}

} // namespace

bool
ParseNmeaDouble(std::string_view s, double &value) noexcept
{
  s = SkipBlanks(s);
  const bool negative = TakeSign(s);
  if (s.empty() || s.front() == '+' || s.front() == '-')
    return false;

  if (double result; ParseShortDecimal(s, result)) {
    value = negative ? -result : result;
    return true;
  }

  /* the general format has no hexadecimal form: "0x1p3" stops at the
     'x' and fails below */
  double result;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), result,
                                   std::chars_format::general);
  if (ec != std::errc{} || ptr != s.data() + s.size() ||
      !std::isfinite(result))
    return false;

  value = negative ? -result : result;
  return true;
}

NmeaFieldReader::NmeaFieldReader(const char *line) noexcept
  :cursor(line)
{
  const char *asterisk = std::strchr(line, '*');
  end = asterisk != nullptr ? asterisk : line + std::strlen(line);
}

inline const char *
NmeaFieldReader::FieldEnd() const noexcept
{
  /* fields are short: a plain loop beats a library call */
  const char *p = cursor;
  while (p != end && *p != ',')
    ++p;
  return p;
}

std::string_view
NmeaFieldReader::ReadView() noexcept
{
  if (cursor >= end)
    return {end, 0};

  const char *const field_end = FieldEnd();
  const std::string_view field(cursor,
                               static_cast<std::size_t>(field_end - cursor));
  cursor = field_end == end ? end : field_end + 1;
  return field;
}

void
NmeaFieldReader::ReadString(char *dest, std::size_t size) noexcept
{
  CopyTruncateString(dest, size, ReadView());
}

bool
NmeaFieldReader::ReadCompare(std::string_view text) noexcept
{
  return ReadView() == text;
}

char
NmeaFieldReader::ReadChar() noexcept
{
  const auto field = ReadView();
  return field.size() == 1 ? field.front() : 0;
}

char
NmeaFieldReader::ReadFirstChar() noexcept
{
  const auto field = ReadView();
  return field.empty() ? 0 : field.front();
}

bool
NmeaFieldReader::ReadDouble(double &value) noexcept
{
  return ParseNmeaDouble(ReadView(), value);
}

bool
NmeaFieldReader::ReadInt(int &value) noexcept
{
  return ParseInt(ReadView(), value);
}

bool
NmeaFieldReader::ReadUnsigned(unsigned &value) noexcept
{
  return ParseUnsignedField(ReadView(), 10, false, value);
}

bool
NmeaFieldReader::ReadHex(unsigned &value) noexcept
{
  return ParseUnsignedField(ReadView(), 16, true, value);
}

bool
NmeaFieldReader::ReadChecked(double &value, std::string_view unit) noexcept
{
  double tmp;
  const bool number_ok = ReadDouble(tmp);
  if (!ReadCompare(unit) || !number_ok)
    return false;

  value = tmp;
  return true;
}

bool
NmeaFieldReader::ReadBearing(Angle &value) noexcept
{
  double degrees;
  if (!ReadDouble(degrees) || degrees >= 361 || degrees <= -1)
    return false;

  value = Angle::Degrees(degrees).AsBearing();
  return true;
}

bool
NmeaFieldReader::ReadBearingAndSpeed(SpeedVector &value) noexcept
{
  Angle bearing = Angle::Zero();
  const bool bearing_ok = ReadBearing(bearing);

  double speed;
  if (!ReadDouble(speed) || !bearing_ok || speed < 0 || speed >= 2000)
    return false;

  value = SpeedVector(bearing,
                      Units::ToSysUnit(speed, Unit::KILOMETER_PER_HOUR));
  return true;
}

bool
NmeaFieldReader::ReadSpeedAndBearing(SpeedVector &value) noexcept
{
  double speed;
  const bool speed_ok = ReadDouble(speed) && speed >= 0 && speed < 2000;

  Angle bearing = Angle::Zero();
  if (!ReadBearing(bearing) || !speed_ok)
    return false;

  value = SpeedVector(bearing,
                      Units::ToSysUnit(speed, Unit::KILOMETER_PER_HOUR));
  return true;
}

bool
NmeaFieldReader::ReadAltitude(double &value_m) noexcept
{
  double value;
  const bool ok = ReadDouble(value);
  const char unit = ReadFirstChar();
  if (!ok)
    return false;

  if (unit == 'F' || unit == 'f')
    value = Units::ToSysUnit(value, Unit::FEET);

  value_m = value;
  return true;
}

bool
NmeaFieldReader::ReadGeoAngle(Angle &value) noexcept
{
  double degrees;
  if (!ParseGeoAngleDegrees(ReadView(), degrees))
    return false;

  value = Angle::Degrees(degrees);
  return true;
}

bool
NmeaFieldReader::ReadGeoPoint(GeoPoint &value) noexcept
{
  /* a latitude beyond the poles or a longitude beyond the date line is
     no position */

  double latitude;
  bool latitude_ok = ParseGeoAngleDegrees(ReadView(), latitude) &&
    latitude <= 90;
  switch (ReadChar()) {
  case 'N':
    break;

  case 'S':
    latitude = -latitude;
    break;

  default:
    latitude_ok = false;
  }

  double longitude;
  bool longitude_ok = ParseGeoAngleDegrees(ReadView(), longitude) &&
    longitude <= 180;
  switch (ReadChar()) {
  case 'E':
    break;

  case 'W':
    longitude = -longitude;
    break;

  default:
    longitude_ok = false;
  }

  if (!latitude_ok || !longitude_ok)
    return false;

  value = GeoPoint(Angle::Degrees(longitude), Angle::Degrees(latitude));
  return true;
}

bool
NmeaFieldReader::ReadTime(BrokenTime &broken_time,
                          double &time_of_day_s) noexcept
{
  double v;
  if (!ReadDouble(v) || v < 0)
    return false;

  const double hours = std::floor(v / 10000);
  if (hours > 23)
    return false;

  const double hhmm = std::floor(v / 100);
  const double minutes = hhmm - 100 * hours;
  if (minutes > 59)
    return false;

  const double seconds = v - 100 * hhmm;
  if (seconds >= 60)
    return false;

  broken_time = BrokenTime(static_cast<unsigned>(hours),
                           static_cast<unsigned>(minutes),
                           static_cast<unsigned>(seconds));
  time_of_day_s = hours * 3600 + minutes * 60 + seconds;
  return true;
}

bool
NmeaFieldReader::ReadDate(BrokenDate &date) noexcept
{
  const auto field = ReadView();
  if (field.size() != 6)
    return false;

  unsigned day, month, year;
  if (!ParseDigitPair(field.data(), day) ||
      !ParseDigitPair(field.data() + 2, month) ||
      !ParseDigitPair(field.data() + 4, year) ||
      month < 1 || month > 12 || day < 1 || day > 31)
    return false;

  /* two-digit years are this century's, with no pivot */
  date = BrokenDate(2000 + year, month, day, -1);
  return true;
}
