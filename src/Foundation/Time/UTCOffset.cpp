#include "UTCOffset.hpp"

#include <ctime>

std::chrono::seconds
GetSystemUTCOffset(TimePoint tp) noexcept
{
  const time_t t = std::chrono::system_clock::to_time_t(
    std::chrono::floor<std::chrono::seconds>(tp));
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr)
    return {};

  /* tm_gmtoff already includes daylight time */
  return std::chrono::seconds{tm.tm_gmtoff};
}

RoughTimeDelta
GetUTCOffsetMinutes(std::uint8_t mode, std::string_view time_zone,
                    RoughTimeDelta stored) noexcept
{
  const auto now = std::chrono::system_clock::now();

  switch (mode) {
  case std::uint8_t(UTCOffsetSource::SYSTEM):
    return std::chrono::duration_cast<RoughTimeDelta>(GetSystemUTCOffset(now));

  case std::uint8_t(UTCOffsetSource::TIME_ZONE):
    if (const auto offset = GetTimeZoneOffset(time_zone, now))
      return std::chrono::duration_cast<RoughTimeDelta>(*offset);
    return {};

  default:
    return stored;
  }
}
