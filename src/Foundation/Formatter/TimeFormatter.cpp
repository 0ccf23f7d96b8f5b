#include "TimeFormatter.hpp"
#include "Foundation/Time/BrokenTime.hpp"
#include "Foundation/Time/TimeOfDay.hpp"
#include "Foundation/OS/Translation.hpp"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

/* the magnitude without overflow, also for the most negative value */
constexpr std::uint64_t
Magnitude(std::int64_t v) noexcept
{
  return v < 0 ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
}

void
Clear(std::span<char> buffer) noexcept
{
  if (!buffer.empty())
    buffer[0] = 0;
}

} // namespace

void
FormatTimeHHMM(std::span<char> buffer, std::chrono::seconds t) noexcept
{
  if (buffer.empty())
    return;

  const std::int64_t s = t.count();
  const BrokenTime bt = BrokenTime::FromSecondOfDay(unsigned(Magnitude(s) % 86400));
  std::snprintf(buffer.data(), buffer.size(), "%s%02u:%02u",
                s < 0 ? "-" : "", unsigned(bt.hour), unsigned(bt.minute));
}

void
FormatLocalTimeHHMM(std::span<char> buffer, double utc_time_of_day,
                    RoughTimeDelta offset) noexcept
{
  const double t = TimeOfDayWithOffset(utc_time_of_day, offset);
  if (!std::isfinite(t)) {
    /* converting NaN to an integer is undefined */
    Clear(buffer);
    return;
  }

  /* the text wraps modulo a day anyway; this keeps the conversion in range */
  const double whole = std::trunc(std::fmod(t, 86400. * 1000.));
  FormatTimeHHMM(buffer, std::chrono::seconds(std::int64_t(whole)));
}

void
FormatTimeTwoLines(std::span<char> main, std::span<char> small,
                   std::chrono::seconds t) noexcept
{
  if (main.empty() || small.empty())
    return;

  const std::int64_t s = t.count();
  if (s > 86399) {
    std::snprintf(main.data(), main.size(), ">24h");
    small[0] = 0;
    return;
  }

  if (s < -86399) {
    std::snprintf(main.data(), main.size(), "<-24h");
    small[0] = 0;
    return;
  }

  const unsigned a = unsigned(Magnitude(s));
  const unsigned hours = a / 3600, minutes = (a % 3600) / 60, seconds = a % 60;
  const char *sign = s < 0 ? "-" : "";

  if (hours != 0) {
    std::snprintf(main.data(), main.size(), "%s%02u:%02u", sign, hours, minutes);
    std::snprintf(small.data(), small.size(), "%02u", seconds);
  } else {
    std::snprintf(main.data(), main.size(), "%s%02u'%02u", sign, minutes, seconds);
    small[0] = 0;
  }
}

void
FormatTimeSpan(std::span<char> buffer, std::chrono::seconds t,
               unsigned max_parts, const char *separator) noexcept
{
  if (buffer.empty())
    return;

  const std::int64_t s = t.count();
  const std::uint64_t a = Magnitude(s);
  if (a == 0) {
    std::snprintf(buffer.data(), buffer.size(), TranslateText("%u sec"), 0u);
    return;
  }

  const std::uint64_t values[4] = {
    a / 86400, (a % 86400) / 3600, (a % 3600) / 60, a % 60,
  };
  /* the units in the pilot's language; a count beyond unsigned (only
     days of absurd spans) keeps the English unit */
  static constexpr const char *formats[4] = {
    N_("%u days"), N_("%u h"), N_("%u min"), N_("%u sec"),
  };
  static constexpr const char *wide_formats[4] = {
    "%llu days", "%llu h", "%llu min", "%llu sec",
  };

  unsigned first = 0;
  while (values[first] == 0)
    ++first;

  /* the largest unit is always written, even when no part is allowed */
  unsigned last = first + (max_parts > 0 ? max_parts - 1 : 0);
  if (last > 3)
    last = 3;

  /* zero units at the end of the window are left out */
  while (last > first && values[last] == 0)
    --last;

  if (separator == nullptr)
    separator = "";

  char *p = buffer.data();
  std::size_t room = buffer.size();
  auto append = [&p, &room](const char *format, auto... args) {
    if (room <= 1)
      return;
    int n = std::snprintf(p, room, format, args...);
    if (n < 0)
      return;
    std::size_t written = std::size_t(n) < room ? std::size_t(n) : room - 1;
    p += written;
    room -= written;
  };

  *p = 0;
  if (s < 0)
    append("%s", "-");

  for (unsigned i = first; i <= last; ++i) {
    if (i > first)
      append("%s", separator);
    if (values[i] <= UINT_MAX)
      append(TranslateText(formats[i]), unsigned(values[i]));
    else
      append(wide_formats[i], (unsigned long long)values[i]);
  }
}
