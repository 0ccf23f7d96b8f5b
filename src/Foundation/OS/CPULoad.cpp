#include "CPULoad.hpp"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>

unsigned
CPULoadMeter::Sample(std::uint64_t user, std::uint64_t system,
                     std::uint64_t ticks) noexcept
{
  const std::uint64_t busy = user + system;
  unsigned result = 255;
  if (ticks != 0 && previous_ticks != 0 && ticks > previous_ticks &&
      busy >= previous_busy) {
    const std::uint64_t load =
      (busy - previous_busy) * 100 / (ticks - previous_ticks);
    /* several threads on several CPUs may pass 100; 255 means unknown */
    result = unsigned(std::min<std::uint64_t>(load, 254));
  }

  previous_ticks = ticks;
  previous_busy = busy;
  return result;
}

static std::uint64_t
ToMilliseconds(const timeval &tv) noexcept
{
  return std::uint64_t(tv.tv_sec) * 1000 + std::uint64_t(tv.tv_usec) / 1000;
}

unsigned
GetCPULoadPercent() noexcept
{
  static CPULoadMeter meter;

  rusage usage;
  timespec now;
  if (getrusage(RUSAGE_SELF, &usage) != 0 ||
      clock_gettime(CLOCK_MONOTONIC, &now) != 0)
    return meter.Fail();

  /* never 0, which means no reading */
  const std::uint64_t ticks =
    std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000 + 1;
  return meter.Sample(ToMilliseconds(usage.ru_utime),
                      ToMilliseconds(usage.ru_stime), ticks);
}
