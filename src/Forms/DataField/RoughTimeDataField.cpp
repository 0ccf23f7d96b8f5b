#include "RoughTimeDataField.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"

#include <cstdio>

static char rough_time_buffer[8];

static const char *
FormatMinutes(unsigned minutes) noexcept
{
  std::snprintf(rough_time_buffer, sizeof(rough_time_buffer), "%02u:%02u",
                (minutes / 60) % 24, minutes % 60);
  return rough_time_buffer;
}

static std::uint16_t
NowUTCMinutes() noexcept
{
  const auto now = BrokenDateTime::NowUTC();
  return std::uint16_t(now.hour * 60u + now.minute);
}

void
RoughTimeDataField::Inc() noexcept
{
  ModifyValue(value == NONE ? NowUTCMinutes()
                            : std::uint16_t((value + 1) % 1440));
}

void
RoughTimeDataField::Dec() noexcept
{
  ModifyValue(value == NONE ? NowUTCMinutes()
                            : std::uint16_t((value + 1439) % 1440));
}

const char *
RoughTimeDataField::GetAsString() const noexcept
{
  if (value == NONE)
    return "";
  return FormatMinutes(value % 1440);
}

const char *
RoughTimeDataField::GetAsDisplayString() const noexcept
{
  if (value == NONE)
    return "";
  int local = (int(value) + utc_offset) % 1440;
  if (local < 0)
    local += 1440;
  return FormatMinutes(unsigned(local));
}
