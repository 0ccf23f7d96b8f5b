#include "BrokenDateTime.hpp"

#include <limits>
#include <stdexcept>

#include <time.h>

namespace {

constexpr std::int64_t
FloorDiv(std::int64_t a, std::int64_t b) noexcept
{
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

/* days since 1970-01-01 of a proleptic Gregorian date with month 1..12
   (the day may lie outside the month: it counts on linearly) */
constexpr std::int64_t
DaysFromCivil(std::int64_t y, unsigned m, std::int64_t d) noexcept
{
  y -= m <= 2;
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

constexpr Civil
CivilFromDays(std::int64_t z) noexcept
{
  z += 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const unsigned d = unsigned(doy - (153 * mp + 2) / 5 + 1);
  const unsigned m = unsigned(mp < 10 ? mp + 3 : mp - 9);
  return {era * 400 + yoe + (m <= 2), m, d};
}

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2000, 3, 1) == 11017);
static_assert(CivilFromDays(-1).year == 1969 && CivilFromDays(-1).day == 31);

} // namespace

std::int64_t
BrokenDateTime::ToUnixSeconds() const noexcept
{
  /* normalise the month first, as the C runtime's timegm() does; the
     other fields count on linearly */
  const std::int64_t months = std::int64_t(month) - 1;
  const std::int64_t y = std::int64_t(year) + FloorDiv(months, 12);
  const unsigned m = unsigned(months - FloorDiv(months, 12) * 12) + 1;

  const std::int64_t days = DaysFromCivil(y, m, day);
  return days * 86400 + hour * 3600 + minute * 60 + second;
}

TimePoint
BrokenDateTime::ToUnixTime() const noexcept
{
  const std::int64_t s = ToUnixSeconds();

  /* the nanosecond clock spans only the years 1677 to 2262 */
  constexpr std::int64_t max_s =
    std::numeric_limits<TimePoint::rep>::max() / 1000000000;
  if (s > max_s)
    return TimePoint::max();
  if (s < -max_s)
    return TimePoint::min();

  return TimePoint{std::chrono::seconds{s}};
}

BrokenDateTime
BrokenDateTime::FromUnixTime(std::int64_t s) noexcept
{
  const std::int64_t days = FloorDiv(s, 86400);
  const std::int64_t rest = s - days * 86400;
  const Civil c = CivilFromDays(days);

  std::int64_t dow = (days + 4) % 7;
  if (dow < 0)
    dow += 7;

  BrokenDateTime result{BrokenDate(unsigned(c.year), c.month, c.day, int(dow)),
                        BrokenTime{std::chrono::duration<unsigned>(unsigned(rest))}};
  return result;
}

BrokenDateTime
BrokenDateTime::FromTimePoint(TimePoint tp) noexcept
{
  return FromUnixTime(std::chrono::duration_cast<std::chrono::seconds>(
                        tp.time_since_epoch()).count());
}

BrokenDateTime
BrokenDateTime::FromTm(const struct tm &tm) noexcept
{
  return {BrokenDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday),
          BrokenTime(tm.tm_hour, tm.tm_min, tm.tm_sec)};
}

BrokenDateTime
BrokenDateTime::NowUTC() noexcept
{
  return FromTimePoint(std::chrono::system_clock::now());
}

BrokenDateTime
BrokenDateTime::NowLocal()
{
  return FromTm(LocalTime(std::chrono::system_clock::now()));
}

BrokenDateTime
BrokenDateTime::ToLocal() const
{
  return FromTm(LocalTime(ToUnixTime()));
}

struct tm
LocalTime(TimePoint tp)
{
  const time_t t = std::chrono::system_clock::to_time_t(
    std::chrono::floor<std::chrono::seconds>(tp));
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr)
    throw std::runtime_error("localtime_r() failed");
  return tm;
}
