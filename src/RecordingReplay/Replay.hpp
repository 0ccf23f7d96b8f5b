#pragma once

#include "CatmullRomInterpolator.hpp"
#include "Device/Config/DeviceConfig.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/Path.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class AbstractReplay;
class Logger;
class DeviceBlackboard;
class ProtectedTaskManager;
class MergeThread;
class CalculationThread;

/** A file to replay that holds no fix: nothing would be shown. */
class ReplayNoFixError : public std::runtime_error {
public:
  ReplayNoFixError() : std::runtime_error("No fixes in this file") {}
};

/**
 * Plays a recorded flight (IGC file, NMEA log, sensor log) or the demo
 * flight into the device blackboard's replay record, paced by a virtual
 * clock at an adjustable rate.  UI thread only.
 */
class Replay {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Duration = std::chrono::steady_clock::duration;

  enum class FastForwardMode {
    NONE,
    TO_TIME,
    TO_TAKEOFF,
    PLAY_REST,
  };

private:
  DeviceBlackboard &device_blackboard;
  ProtectedTaskManager *const task_manager;

  Clock now;

  UI::Timer timer;
  /** the delay of the pending tick; none when the timer is idle */
  std::optional<Duration> scheduled;

  double time_scale = 1;

  std::unique_ptr<AbstractReplay> replay;
  std::unique_ptr<CatmullRomInterpolator> interpolator;

  AllocatedPath path;
  DeviceConfig device_config;

  double virtual_time = -1;

  /** the stepping mode's target: absolute, or relative (below zero)
      while the virtual time is not known */
  double fast_forward = -1;
  bool fast_forward_relative = false;

  std::optional<std::chrono::steady_clock::time_point> clock;

  NMEAInfo next_data;

  unsigned count = 0;

  FastForwardMode mode = FastForwardMode::NONE;
  double ff_target = -1;
  GeoPoint ff_last_location = GeoPoint::Invalid();
  double ff_last_time = -1;
  double rest_interval = 0, rest_last_published = -1;
  /* the record last read in mode 3 was skipped: published at the end,
     so that the flight state follows the last fixes */
  bool rest_unpublished = false;
  MergeThread *merge_thread = nullptr;
  CalculationThread *calculation_thread = nullptr;
  bool threads_held = false;

  std::function<void()> play_rest_done;
  std::function<void()> on_start;

  /** its fixes from before the replay must not enter a recording */
  Logger *logger = nullptr;

public:
  /**
   * @param task_manager the demo flies its task; may be null
   * @param clock the monotonic clock that paces the play (default: steady)
   */
  explicit Replay(DeviceBlackboard &blackboard,
                  ProtectedTaskManager *task_manager = nullptr,
                  Clock clock = {}) noexcept;

  /** Stops a running replay. */
  ~Replay() noexcept;

  Replay(const Replay &) = delete;
  Replay &operator=(const Replay &) = delete;

  /** Called after "play the rest" has run through the file: the new
      data and the map are shown. */
  /** The IGC logger whose pre-take-off buffer a start and a stop clear. */
  void SetLogger(Logger *_logger) noexcept {
    logger = _logger;
  }

  void SetPlayRestCallback(std::function<void()> f) noexcept {
    play_rest_done = std::move(f);
  }

  /** Called when a replay starts, before its first record: the glide
      computer begins a new flight. */
  void SetStartCallback(std::function<void()> f) noexcept {
    on_start = std::move(f);
  }

  /**
   * Plays @p path: "*.igc" as IGC file, "*.lrsx" as sensor log, any
   * other file as NMEA log read with @p config's driver, an empty path
   * as the demo flight.
   *
   * @throws the file's error when it cannot be opened; ReplayNoFixError
   * when it holds no fix (the replay is stopped then); a runtime error
   * when @p keep_probing said stop before the first fix was found
   */
  void Start(Path path, const DeviceConfig &config = {},
             std::function<bool()> keep_probing = {});

  void Stop() noexcept;

  bool IsActive() const noexcept {
    return replay != nullptr;
  }

  Path GetPath() const noexcept {
    return path;
  }

  double GetTimeScale() const noexcept {
    return time_scale;
  }

  void SetTimeScale(double scale) noexcept;

  /** Seconds of the day; below zero while not known. */
  double GetVirtualTime() const noexcept {
    return virtual_time;
  }

  double GetProgress() const noexcept;

  unsigned GetCount() const noexcept {
    return count;
  }

  FastForwardMode GetFastForwardMode() const noexcept {
    return mode;
  }

  bool IsFastForwarding() const noexcept {
    return mode != FastForwardMode::NONE;
  }

  /** Skips to the virtual time @p target (seconds of the day); an earlier
      one restarts the file.  False when nothing happens. */
  bool FastForward(double target);

  /** Skips to the first record moving at 15 m/s or more. */
  bool FastForwardToTakeoff() noexcept;

  /**
   * Runs the rest of the file through @p merge and @p calculation on
   * this thread, at most one record per @p min_interval seconds of
   * flight, with the threads held; yields to the UI loop about every
   * 40 ms.  The source stays open, paused at its end.
   */
  bool PlayRest(MergeThread &merge, CalculationThread &calculation,
                double min_interval) noexcept;

  /**
   * The whole source at once, synchronously (the caller holds the
   * threads).  The number of records run through the glide computer.
   */
  unsigned ProcessAll(MergeThread &merge, CalculationThread &calculation,
                      double min_interval);

  /**
   * Steps the virtual time by one second per tick until it has grown by
   * @p seconds (stored relative while the time is not known yet).
   * True when the target is absolute now.
   */
  bool FastForwardBy(double seconds) noexcept;

  /**
   * One timer tick: a fast-forward step, or one paced step of the play.
   * The delay until the next tick; none when the replay ended.
   */
  std::optional<Duration> Tick();

  /** The delay of the pending tick, none when idle (for tests). */
  std::optional<Duration> GetScheduledDelay() const noexcept {
    return scheduled;
  }

private:
  void OnTimer();
  void ScheduleTimer(Duration delay) noexcept;
  void SchedulePreserve(Duration delay) noexcept {
    if (!scheduled)
      ScheduleTimer(delay);
  }
  void CancelTimer() noexcept;

  void ReleaseThreads() noexcept;

  void Publish(const NMEAInfo &data) noexcept;

  /** Reads the next record into #next_data; at the end the replay
      stops.  False at the end. */
  bool ReadNext();

  /** Reads until #next_data has a time of day. */
  bool ReadTimed();

  void SetVirtualTime(double t) noexcept;

  bool Update();
  bool UpdateInterpolated();

  /** False when the step ended the replay. */
  bool FastForwardStep();
  bool StepToTime(std::chrono::steady_clock::time_point deadline);
  bool StepToTakeoff(std::chrono::steady_clock::time_point deadline);
  bool StepPlayRest(std::chrono::steady_clock::time_point deadline);
  void Resume() noexcept;
};
