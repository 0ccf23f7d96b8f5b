#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

/**
 * Times the stages of one map frame and reports slow frames (300 ms or
 * more) in the log, at most every 10 s, naming the stages that took at
 * least a tenth of the slowest frame.  Fixed storage: nothing is
 * allocated per frame.  UI thread only.
 */
class ScreenStopWatch {
public:
  /** Nanoseconds of a steady clock. */
  using TimePoint = int64_t;

  static constexpr unsigned kMaxMarkers = 32;
  static constexpr int64_t kSlowFrame = 300'000'000;
  static constexpr int64_t kReportInterval = 10'000'000'000;
  static constexpr std::size_t kTextSize = 384;

  struct Marker {
    const char *name;
    TimePoint time;
  };

private:
  uint64_t n_markers = 0;
  std::array<Marker, kMaxMarkers> markers;

  unsigned slow_count = 0;
  int64_t slowest = 0;
  std::array<char, kTextSize> text{};
  TimePoint last_report = 0;

  /* where the report line goes; the process log unless replaced */
  std::function<void(std::string_view)> log;

public:
  ScreenStopWatch() noexcept;

  /** Replaces the log line's destination (for tests). */
  void SetLog(std::function<void(std::string_view)> _log) noexcept {
    log = std::move(_log);
  }

  static TimePoint Now() noexcept;

  /** Starts a new frame: forgets the markers. */
  void Reset() noexcept { n_markers = 0; }

  /** Starts the stage @p name (a constant text) at @p now. */
  void Mark(const char *name, TimePoint now) noexcept {
    if (n_markers < kMaxMarkers)
      markers[n_markers++] = {name, now};
  }

  void Mark(const char *name) noexcept { Mark(name, Now()); }

  /** Ends the frame at @p now: counts it when slow and reports. */
  void Finish(TimePoint now) noexcept;

  void Finish() noexcept { Finish(Now()); }

  unsigned GetMarkerCount() const noexcept { return unsigned(n_markers); }

  /** A marker of the current frame (until Finish() or Reset()). */
  const Marker &GetMarker(unsigned i) const noexcept { return markers[i]; }
  unsigned GetSlowCount() const noexcept { return slow_count; }

  /** The description of the slowest frame since the last report. */
  const char *GetSlowestText() const noexcept { return text.data(); }
};
