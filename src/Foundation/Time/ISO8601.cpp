#include "ISO8601.hpp"
#include "BrokenDateTime.hpp"

#include <climits>
#include <cstdio>
#include <stdexcept>
#include <string>

void
FormatISO8601Date(std::span<char> buffer, const BrokenDate &date) noexcept
{
  if (buffer.empty())
    return;

  std::snprintf(buffer.data(), buffer.size(), "%04u-%02u-%02u",
                unsigned(date.year), unsigned(date.month), unsigned(date.day));
}

void
FormatISO8601DateTime(std::span<char> buffer, const BrokenDateTime &dt) noexcept
{
  if (buffer.empty())
    return;

  std::snprintf(buffer.data(), buffer.size(),
                "%04u-%02u-%02uT%02u:%02u:%02uZ",
                unsigned(dt.year), unsigned(dt.month), unsigned(dt.day),
                unsigned(dt.hour), unsigned(dt.minute), unsigned(dt.second));
}

std::string
FormatISO8601UnixMilliseconds(std::int64_t ms)
{
  /* room for a five-digit year, so that nothing is cut */
  char buffer[32];
  FormatISO8601DateTime(buffer, BrokenDateTime::FromUnixTime(ms / 1000));
  return buffer;
}

namespace {

constexpr bool
IsSpace(char ch) noexcept
{
  return ch == ' ' || (ch >= '\t' && ch <= '\r');
}

constexpr bool
IsDigit(char ch) noexcept
{
  return ch >= '0' && ch <= '9';
}

/**
 * Reads one decimal integer the way the C scanner's "%d" does (leading
 * white space, an optional sign), without depending on the locale.  A
 * value beyond the range of int is clamped, so that the range checks
 * reject it.
 */
bool
ScanInt(std::string_view &s, int &value) noexcept
{
  std::size_t i = 0;
  while (i < s.size() && IsSpace(s[i]))
    ++i;

  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }

  if (i >= s.size() || !IsDigit(s[i]))
    return false;

  long long v = 0;
  for (; i < s.size() && IsDigit(s[i]); ++i)
    if (v <= INT_MAX)
      v = v * 10 + (s[i] - '0');

  if (negative)
    v = -v;
  value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int(v);
  s.remove_prefix(i);
  return true;
}

bool
ScanLiteral(std::string_view &s, char ch) noexcept
{
  if (s.empty() || s.front() != ch)
    return false;
  s.remove_prefix(1);
  return true;
}

[[noreturn]] void
ThrowInvalid(std::string_view text, const char *what)
{
  std::string msg = "Invalid ISO8601 timestamp '";
  msg.append(text);
  msg += "': ";
  msg += what;
  throw std::runtime_error(std::move(msg));
}

} // namespace

TimePoint
ParseISO8601(std::string_view text)
{
  int fields[6];
  static constexpr char separators[5] = {'-', '-', 'T', ':', ':'};

  std::string_view rest = text;
  for (unsigned i = 0; i < 6; ++i) {
    if ((i > 0 && !ScanLiteral(rest, separators[i - 1])) ||
        !ScanInt(rest, fields[i]))
      throw std::runtime_error(std::string("Failed to parse ISO8601 timestamp: ")
                               .append(text));
  }

  const int year = fields[0], month = fields[1], day = fields[2];
  const int hour = fields[3], minute = fields[4], second = fields[5];

  /* the nanosecond clock spans only September 1677 to April 2262; a year
     outside would wrap around to another date */
  if (year < 1678 || year > 2261)
    ThrowInvalid(text, "year out of range");
  if (month < 1 || month > 12)
    ThrowInvalid(text, "month out of range");
  if (day < 1 || day > 31)
    ThrowInvalid(text, "day out of range");
  if (month < 12 && unsigned(day) > BrokenDate::DaysInMonth(month, year))
    ThrowInvalid(text, "impossible date");
  /* negative values are rejected too: they would be silently moved into
     the previous day, hour or minute */
  if (hour < 0 || hour > 23)
    ThrowInvalid(text, "hour out of range");
  if (minute < 0 || minute > 59)
    ThrowInvalid(text, "minute out of range");
  if (second < 0 || second > 59)
    ThrowInvalid(text, "second out of range");

  if (ScanLiteral(rest, '.')) {
    if (rest.empty() || !IsDigit(rest.front()))
      ThrowInvalid(text, "non-UTC timezone or extra characters");
    while (!rest.empty() && IsDigit(rest.front()))
      rest.remove_prefix(1);
  }

  if (rest != "Z")
    ThrowInvalid(text, "UTC suffix 'Z' required");

  return BrokenDateTime(year, month, day, hour, minute, second).ToUnixTime();
}
