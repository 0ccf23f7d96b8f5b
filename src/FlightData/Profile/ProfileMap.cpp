#include "ProfileMap.hpp"
#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileType.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/Util/StringSplit.hpp"
#include "Foundation/Util/TruncateString.hpp"

#include <fmt/format.h>

#include <cassert>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

constexpr std::string_view LOCAL_PATH_PREFIX = "%LOCAL_PATH%";

/* the blanks that strtol() and strtod() skip in the C locale */
constexpr bool
IsBlank(char ch) noexcept
{
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' ||
    ch == '\f' || ch == '\r';
}

const char *
SkipBlanks(const char *s) noexcept
{
  while (IsBlank(*s))
    ++s;
  return s;
}

constexpr int
DigitValue(char ch) noexcept
{
  if (ch >= '0' && ch <= '9')
    return ch - '0';
  if (ch >= 'a' && ch <= 'z')
    return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'Z')
    return ch - 'A' + 10;
  return 99;
}

struct ParsedInteger {
  unsigned long long magnitude;
  bool negative;
};

/**
 * The integer at the start of @p s as strtol() with base 0 reads it,
 * without depending on the locale.  Nullopt when no digit is used or the
 * magnitude does not fit 64 bits.
 */
std::optional<ParsedInteger>
ParseIntegerPrefix(const char *s) noexcept
{
  s = SkipBlanks(s);

  bool negative = false;
  if (*s == '+' || *s == '-') {
    negative = *s == '-';
    ++s;
  }

  unsigned base = 10;
  if (s[0] == '0') {
    if ((s[1] == 'x' || s[1] == 'X') && DigitValue(s[2]) < 16) {
      base = 16;
      s += 2;
    } else
      base = 8;
  }

  if (DigitValue(*s) >= int(base))
    return std::nullopt;

  unsigned long long magnitude = 0;
  for (; DigitValue(*s) < int(base); ++s) {
    if (__builtin_mul_overflow(magnitude, base, &magnitude) ||
        __builtin_add_overflow(magnitude, unsigned(DigitValue(*s)), &magnitude))
      return std::nullopt;
  }

  return ParsedInteger{magnitude, negative};
}

/** A signed integer within [min, max]. */
std::optional<long long>
ParseSigned(const char *s, long long min, long long max) noexcept
{
  const auto p = ParseIntegerPrefix(s);
  if (!p)
    return std::nullopt;

  if (p->negative) {
    if (p->magnitude > static_cast<unsigned long long>(-(min + 1)) + 1)
      return std::nullopt;
    return static_cast<long long>(0ULL - p->magnitude);
  }

  if (p->magnitude > static_cast<unsigned long long>(max))
    return std::nullopt;
  return static_cast<long long>(p->magnitude);
}

/** An unsigned integer up to @p max; a negative number (other than -0)
    fails rather than wrapping round as strtoul() would. */
std::optional<unsigned long long>
ParseUnsignedValue(const char *s, unsigned long long max) noexcept
{
  const auto p = ParseIntegerPrefix(s);
  if (!p || (p->negative && p->magnitude != 0) || p->magnitude > max)
    return std::nullopt;
  return p->magnitude;
}

/**
 * The floating-point number at the start of @p s, as strtod() reads the
 * numbers this program writes, without depending on the locale.
 * Non-finite values fail.
 *
 * @param end_r receives the end of the number
 */
std::optional<double>
ParseDoublePrefix(const char *s, const char **end_r = nullptr) noexcept
{
  s = SkipBlanks(s);

  /* from_chars() takes a '-' but no '+' */
  if (*s == '+' && s[1] != '-')
    ++s;

  double value;
  const auto [end, ec] = std::from_chars(s, s + std::strlen(s), value,
                                         std::chars_format::general);
  if (ec != std::errc{} || !std::isfinite(value))
    return std::nullopt;

  if (end_r != nullptr)
    *end_r = end;
  return value;
}

} // namespace

AllocatedPath
ExpandProfilePath(std::string_view value)
{
  if (value.starts_with(LOCAL_PATH_PREFIX)) {
    /* profiles written on Windows use backslashes inside the data
       directory */
    std::string copy{value};
    for (std::size_t i = LOCAL_PATH_PREFIX.size(); i < copy.size(); ++i)
      if (copy[i] == '\\')
        copy[i] = '/';
    return ExpandLocalPath(copy.c_str());
  }

  return AllocatedPath::FromUTF8(value);
}

std::string
ContractProfilePath(Path path)
{
  if (path.empty())
    return {};

  if (const AllocatedPath contracted = ContractLocalPath(path); !contracted.IsNull())
    return std::string{contracted.ToStringView()};

  return std::string{path.ToStringView()};
}

const char *
ProfileMap::Get(std::string_view key, const char *default_value) const noexcept
{
  const auto i = values.find(key);
  return i != values.end() ? i->second.c_str() : default_value;
}

std::string_view
ProfileMap::GetView(std::string_view key) const noexcept
{
  const auto i = values.find(key);
  return i != values.end() ? std::string_view{i->second} : std::string_view{};
}

void
ProfileMap::SetString(std::string_view key, std::string_view value)
{
  const auto i = values.lower_bound(key);
  if (i != values.end() && i->first == key) {
    if (i->second == value)
      return;
    i->second.assign(value);
  } else
    values.emplace_hint(i, key, value);

  modified = true;
}

void
ProfileMap::Remove(std::string_view key) noexcept
{
  const auto i = values.find(key);
  if (i == values.end())
    return;

  values.erase(i);
  modified = true;
}

bool
ProfileMap::GetCString(std::string_view key, char *buffer,
                       std::size_t size) const noexcept
{
  assert(size > 0);

  const char *value = Get(key);
  if (value == nullptr) {
    buffer[0] = 0;
    return false;
  }

  return CopyValidatedUTF8(buffer, size, value);
}

bool
ProfileMap::GetBool(std::string_view key, bool &value) const noexcept
{
  const char *s = Get(key);
  if (s == nullptr)
    return false;

  value = *s != '0';
  return true;
}

bool
ProfileMap::GetInteger(std::string_view key, int &value) const noexcept
{
  const char *s = Get(key);
  if (s == nullptr)
    return false;

  const auto i = ParseSigned(s, INT_MIN, INT_MAX);
  if (!i)
    return false;

  value = static_cast<int>(*i);
  return true;
}

bool
ProfileMap::GetUnsigned(std::string_view key, unsigned &value) const noexcept
{
  const char *s = Get(key);
  if (s == nullptr)
    return false;

  const auto i = ParseUnsignedValue(s, UINT_MAX);
  if (!i)
    return false;

  value = static_cast<unsigned>(*i);
  return true;
}

bool
ProfileMap::GetLong(std::string_view key, long &value) const noexcept
{
  const char *s = Get(key);
  if (s == nullptr)
    return false;

  const auto i = ParseSigned(s, LONG_MIN, LONG_MAX);
  if (!i)
    return false;

  value = static_cast<long>(*i);
  return true;
}

bool
ProfileMap::GetUnsignedLong(std::string_view key, unsigned long &value) const noexcept
{
  const char *s = Get(key);
  if (s == nullptr)
    return false;

  const auto i = ParseUnsignedValue(s, ULONG_MAX);
  if (!i)
    return false;

  value = static_cast<unsigned long>(*i);
  return true;
}

bool
ProfileMap::GetInt16(std::string_view key, std::int16_t &value) const noexcept
{
  int i;
  if (!GetInteger(key, i))
    return false;

  value = static_cast<std::int16_t>(i);
  return true;
}

bool
ProfileMap::GetUInt16(std::string_view key, std::uint16_t &value) const noexcept
{
  unsigned i;
  if (!GetUnsigned(key, i) || i > 0xffff)
    return false;

  value = static_cast<std::uint16_t>(i);
  return true;
}

bool
ProfileMap::GetUInt8(std::string_view key, std::uint8_t &value) const noexcept
{
  unsigned i;
  if (!GetUnsigned(key, i) || i > 0xff)
    return false;

  value = static_cast<std::uint8_t>(i);
  return true;
}

bool
ProfileMap::GetDouble(std::string_view key, double &value) const noexcept
{
  const char *s = Get(key);
  if (s == nullptr)
    return false;

  const auto d = ParseDoublePrefix(s);
  if (!d)
    return false;

  value = *d;
  return true;
}

bool
ProfileMap::GetColour(std::string_view key, RGB8Color &value) const noexcept
{
  const std::string_view s = GetView(key);
  if (s.size() != 7 || s[0] != '#')
    return false;

  std::uint8_t channels[3];
  for (unsigned i = 0; i < 3; ++i) {
    const int high = DigitValue(s[1 + 2 * i]), low = DigitValue(s[2 + 2 * i]);
    if (high >= 16 || low >= 16)
      return false;
    channels[i] = static_cast<std::uint8_t>(high * 16 + low);
  }

  value = RGB8Color{channels[0], channels[1], channels[2]};
  return true;
}

bool
ProfileMap::GetGeoPoint(std::string_view key, GeoPoint &value) const noexcept
{
  const char *s = Get(key);
  if (s == nullptr)
    return false;

  const char *end;
  const auto longitude = ParseDoublePrefix(s, &end);
  if (!longitude || *end != ' ')
    return false;

  const auto latitude = ParseDoublePrefix(end + 1, &end);
  if (!latitude || *end != 0)
    return false;

  if (*longitude < -180 || *longitude > 180 ||
      *latitude < -90 || *latitude > 90)
    return false;

  value = GeoPoint::FromDegrees(*longitude, *latitude);
  return true;
}

bool
ProfileMap::GetLegacy(std::string_view key, bool (*accept)(std::uint8_t),
                      std::string_view old_key,
                      std::span<const std::uint8_t> old_values,
                      std::uint8_t &value) const noexcept
{
  if (std::uint8_t v; GetUInt8(key, v) && accept(v)) {
    value = v;
    return true;
  }

  if (unsigned old; GetUnsigned(old_key, old) && old < old_values.size()) {
    value = old_values[old];
    return true;
  }

  return false;
}

AllocatedPath
ProfileMap::GetPath(std::string_view key) const
{
  /* the whole value: a path cut short would name another file */
  const std::string_view value = GetView(key);
  if (value.empty())
    return nullptr;

  return ResolveDataFilePath(ExpandProfilePath(value));
}

std::vector<AllocatedPath>
ProfileMap::GetMultiplePaths(std::string_view key, const char *patterns) const
{
  std::vector<AllocatedPath> result;

  for (const std::string_view part : StringSplitter{GetView(key), PATH_LIST_SEPARATOR}) {
    if (part.empty())
      continue;

    AllocatedPath path = ResolveDataFilePath(ExpandProfilePath(part));

    if (patterns != nullptr) {
      const Path base = path.GetBase();
      if (base.IsNull())
        continue;

      bool match = false;
      for (const char *pattern : FileTypePatterns{patterns})
        if (MatchWildcard(pattern, base.ToStringView())) {
          match = true;
          break;
        }

      if (!match)
        continue;
    }

    result.push_back(std::move(path));
  }

  return result;
}

bool
ProfileMap::PathIsEqual(std::string_view key, Path path) const
{
  const AllocatedPath stored = GetPath(key);
  return !stored.IsNull() && stored == path;
}

void
ProfileMap::SetInteger(std::string_view key, int value)
{
  SetString(key, fmt::format("{}", value));
}

void
ProfileMap::SetUnsigned(std::string_view key, unsigned value)
{
  SetString(key, fmt::format("{}", value));
}

void
ProfileMap::SetLong(std::string_view key, long value)
{
  SetString(key, fmt::format("{}", value));
}

void
ProfileMap::SetUnsignedLong(std::string_view key, unsigned long value)
{
  SetString(key, fmt::format("{}", value));
}

void
ProfileMap::SetDouble(std::string_view key, double value)
{
  /* fmt formats without the locale, unlike printf("%.17g") */
  SetString(key, fmt::format("{:.17g}", value));
}

void
ProfileMap::SetColour(std::string_view key, RGB8Color value)
{
  SetString(key, fmt::format("#{:02X}{:02X}{:02X}",
                             value.red, value.green, value.blue));
}

void
ProfileMap::SetGeoPoint(std::string_view key, const GeoPoint &value)
{
  SetString(key, fmt::format("{:f} {:f}",
                             value.longitude.Degrees(), value.latitude.Degrees()));
}

void
ProfileMap::SetPath(std::string_view key, Path value)
{
  SetString(key, ContractProfilePath(value));
}
