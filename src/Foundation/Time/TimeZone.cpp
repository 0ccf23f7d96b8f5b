#include "TimeZone.hpp"
#include "UTCOffset.hpp"

#include <algorithm>

namespace {

/* a cursor over the rule text; every parse step fails by returning false
   and leaves the position where it failed */
struct Cursor {
  std::string_view text;
  std::size_t pos = 0;

  bool AtEnd() const noexcept { return pos >= text.size(); }

  char Peek() const noexcept { return AtEnd() ? '\0' : text[pos]; }

  bool Skip(char c) noexcept {
    if (Peek() != c)
      return false;
    ++pos;
    return true;
  }

  static constexpr bool IsDigit(char c) noexcept {
    return c >= '0' && c <= '9';
  }

  static constexpr bool IsAlpha(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  }

  /* between @p min_digits and @p max_digits decimal digits */
  bool Number(unsigned min_digits, unsigned max_digits,
              unsigned &value) noexcept {
    unsigned n = 0;
    value = 0;
    while (n < max_digits && IsDigit(Peek())) {
      value = value * 10 + unsigned(text[pos] - '0');
      ++pos;
      ++n;
    }
    return n >= min_digits;
  }
};

/* "<...>" with at least three characters inside, or three letters or more */
bool
ParseName(Cursor &c) noexcept
{
  const std::size_t start = c.pos;
  if (c.Skip('<')) {
    const auto close = c.text.find('>', c.pos);
    if (close == c.text.npos || close - start < 4)
      return false;
    c.pos = close + 1;
    return true;
  }

  unsigned n = 0;
  while (Cursor::IsAlpha(c.Peek())) {
    ++c.pos;
    ++n;
  }
  return n >= 3;
}

/* [+-]hhh[:mm[:ss]] with at most @p max_hours hours, in seconds as
   written (west positive) */
bool
ParseOffset(Cursor &c, unsigned max_hours, std::int64_t &value) noexcept
{
  bool negative = false;
  if (c.Skip('-'))
    negative = true;
  else
    c.Skip('+');

  unsigned hours, minutes = 0, seconds = 0;
  if (!c.Number(1, 3, hours) || hours > max_hours)
    return false;

  if (c.Skip(':')) {
    if (!c.Number(1, 2, minutes) || minutes >= 60)
      return false;
    if (c.Skip(':') && (!c.Number(1, 2, seconds) || seconds >= 60))
      return false;
  }

  value = std::int64_t(hours) * 3600 + minutes * 60 + seconds;
  if (negative)
    value = -value;
  return true;
}

bool
ParseTransition(Cursor &c, TransitionRule &rule) noexcept
{
  unsigned n;
  if (c.Skip('M')) {
    unsigned month, week, weekday;
    if (!c.Number(1, 2, month) || month < 1 || month > 12 ||
        !c.Skip('.') || !c.Number(1, 1, week) || week < 1 || week > 5 ||
        !c.Skip('.') || !c.Number(1, 1, weekday) || weekday > 6)
      return false;
    rule.kind = TransitionRule::Kind::MONTH_WEEK_DAY;
    rule.month = std::uint8_t(month);
    rule.week = std::uint8_t(week);
    rule.weekday = std::uint8_t(weekday);
  } else if (c.Skip('J')) {
    if (!c.Number(1, 3, n) || n < 1 || n > 365)
      return false;
    rule.kind = TransitionRule::Kind::JULIAN;
    rule.day = std::uint16_t(n);
  } else {
    if (!c.Number(1, 3, n) || n > 365)
      return false;
    rule.kind = TransitionRule::Kind::ZERO_BASED;
    rule.day = std::uint16_t(n);
  }

  rule.time = 7200;
  if (c.Skip('/') && !ParseOffset(c, 167, rule.time))
    return false;
  return true;
}

constexpr bool
IsLeapYear(std::int64_t y) noexcept
{
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

/* days since 1970-01-01 of a proleptic Gregorian date */
constexpr std::int64_t
DaysFromCivil(std::int64_t y, unsigned m, unsigned d) noexcept
{
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

/* the civil year of a day number */
constexpr std::int64_t
YearOfDay(std::int64_t z) noexcept
{
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return std::int64_t(yoe) + era * 400 + (m <= 2);
}

constexpr unsigned
DaysInMonth(std::int64_t y, unsigned m) noexcept
{
  constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : days[m - 1];
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2000, 3, 1) == 11017);
static_assert(YearOfDay(11017) == 2000 && YearOfDay(-1) == 1969);

/* the day (since 1970) on which @p rule changes the time in year @p y */
constexpr std::int64_t
TransitionDay(const TransitionRule &rule, std::int64_t y) noexcept
{
  const std::int64_t jan1 = DaysFromCivil(y, 1, 1);

  switch (rule.kind) {
  case TransitionRule::Kind::JULIAN:
    return jan1 + rule.day - 1 + (IsLeapYear(y) && rule.day >= 60);

  case TransitionRule::Kind::ZERO_BASED:
    return jan1 + rule.day;

  case TransitionRule::Kind::MONTH_WEEK_DAY:
    break;
  }

  const std::int64_t first = DaysFromCivil(y, rule.month, 1);
  /* 1 January 1970 was a Thursday */
  const auto weekday_of = [](std::int64_t day) {
    return unsigned(((day + 4) % 7 + 7) % 7);
  };

  if (rule.week == 5) {
    const std::int64_t last = first + DaysInMonth(y, rule.month) - 1;
    return last - (weekday_of(last) + 7 - rule.weekday) % 7;
  }

  return first + (rule.weekday + 7 - weekday_of(first)) % 7 +
    7 * (rule.week - 1);
}

} // namespace

const TimeZoneEntry *
FindTimeZone(std::string_view name) noexcept
{
  const auto table = GetTimeZoneTable();
  const auto i = std::lower_bound(table.begin(), table.end(), name,
                                  [](const TimeZoneEntry &e,
                                     std::string_view n) {
                                    return e.name < n;
                                  });
  return i != table.end() && i->name == name ? &*i : nullptr;
}

ZoneRule
ParseZoneRule(std::string_view text) noexcept
{
  ZoneRule rule;
  Cursor c{text};

  std::int64_t offset;
  if (!ParseName(c) || !ParseOffset(c, 24, offset))
    return rule;
  rule.standard_offset = std::int32_t(-offset);
  rule.daylight_offset = rule.standard_offset;

  if (c.AtEnd()) {
    rule.valid = true;
    return rule;
  }

  if (!ParseName(c))
    return rule;

  if (c.AtEnd() || c.Peek() == ',') {
    rule.daylight_offset = rule.standard_offset + 3600;
  } else {
    if (!ParseOffset(c, 24, offset))
      return rule;
    rule.daylight_offset = std::int32_t(-offset);
  }

  if (!c.Skip(',') || !ParseTransition(c, rule.start) ||
      !c.Skip(',') || !ParseTransition(c, rule.end) || !c.AtEnd())
    return rule;

  rule.has_daylight = true;
  rule.valid = true;
  return rule;
}

std::chrono::seconds
ZoneUTCOffsetAt(const ZoneRule &rule, TimePoint t) noexcept
{
  if (!rule.has_daylight)
    return std::chrono::seconds{rule.standard_offset};

  const std::int64_t s =
    std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count();
  const std::int64_t local = s + rule.standard_offset;
  const std::int64_t local_day = local >= 0 ? local / 86400
    : -((-local + 86399) / 86400);
  const std::int64_t y = YearOfDay(local_day);

  const std::int64_t start = TransitionDay(rule.start, y) * 86400 +
    rule.start.time - rule.standard_offset;
  const std::int64_t end = TransitionDay(rule.end, y) * 86400 +
    rule.end.time - rule.daylight_offset;

  const bool daylight = start <= end
    ? start <= s && s < end
    /* southern hemisphere: daylight time spans the new year */
    : s >= start || s < end;

  return std::chrono::seconds{daylight ? rule.daylight_offset
                                       : rule.standard_offset};
}

std::optional<std::chrono::seconds>
GetZoneUTCOffset(std::string_view name, TimePoint t) noexcept
{
  const auto *entry = FindTimeZone(name);
  if (entry == nullptr)
    return std::nullopt;

  const ZoneRule rule = ParseZoneRule(entry->rule);
  if (!rule.valid)
    return std::nullopt;

  return ZoneUTCOffsetAt(rule, t);
}

void
InstallTimeZoneRules() noexcept
{
  GetTimeZoneOffset.Install(GetZoneUTCOffset);
}
