#include "MovingMap/ScreenStopWatch.hpp"
#include "MovingMap/MapFrameTimed.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Util/UTF8.hpp"

#include <fmt/format.h>

#include <chrono>
#include <cstring>

ScreenStopWatch::ScreenStopWatch() noexcept
  :log([](std::string_view line) { LogString(line); })
{
}

ScreenStopWatch::TimePoint
ScreenStopWatch::Now() noexcept
{
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
    std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {

unsigned
ToMilliseconds(int64_t ns) noexcept
{
  return unsigned(ns / 1'000'000);
}

} // namespace

void
ScreenStopWatch::Finish(TimePoint now) noexcept
{
  if (n_markers == 0)
    return;

  map_frame_timed(*this, now);

  const int64_t d = now - markers[0].time;
  if (d < kSlowFrame) {
    n_markers = 0;
    return;
  }

  ++slow_count;
  if (d > slowest) {
    slowest = d;

    /* the last byte stays for the terminator; a cut text is cropped to
       whole characters below */
    char *const begin = text.data(), *const end = begin + text.size() - 1;
    char *p = fmt::format_to_n(begin, end - begin, "{} ms:",
                                ToMilliseconds(d)).out;
    for (uint64_t i = 0; i < n_markers && p < end; ++i) {
      const TimePoint stop = i + 1 < n_markers ? markers[i + 1].time : now;
      const int64_t stage = stop - markers[i].time;
      if (stage * 10 >= d)
        p = fmt::format_to_n(p, end - p, " {} {} ms", markers[i].name,
                             ToMilliseconds(stage)).out;
    }
    if (p > end)
      p = end;
    *p = 0;
    CropIncompleteUTF8(begin);
  }

  n_markers = 0;

  if (last_report != 0 && now - last_report < kReportInterval)
    return;

  if (log)
    log(fmt::format("Slow map frames: {} since the last report, the slowest {}",
                    slow_count, text.data()));
  last_report = now;
  slow_count = 0;
  slowest = 0;
}
