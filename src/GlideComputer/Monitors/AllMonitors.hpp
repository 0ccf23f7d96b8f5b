#pragma once

#include "GlideComputer/RateLimitedBlackboardListener.hpp"
#include "FlightData/FLARM/FlarmData.hpp"
#include "Toolkit/Window/EventQueue.hpp"
#include "Toolkit/Window/Timer.hpp"

#include <optional>

class UIBlackboard;
class ProtectedTaskManager;
struct AirspaceInterceptSolution;

/**
 * Turns the airspace warnings into what the pilot sees and hears: the
 * pop-up of the most urgent warning that needs attention (or the strip
 * of airspaces flown in by clearance) through #airspace_warning_view,
 * the warning sound, and while the pop-up shows a 500 ms timer that
 * plays it again the sooner, the closer the airspace.
 */
class AirspaceWarningMonitor {
  const UIBlackboard &blackboard;
  UI::PeriodicTimer timer;
  unsigned repeat_counter = 0;
  unsigned last_serial = 0;

public:
  explicit AirspaceWarningMonitor(const UIBlackboard &_blackboard) noexcept
    :blackboard(_blackboard), timer([this]{ OnTimer(); }) {}

  ~AirspaceWarningMonitor() noexcept;

  AirspaceWarningMonitor(const AirspaceWarningMonitor &) = delete;
  AirspaceWarningMonitor &operator=(const AirspaceWarningMonitor &) = delete;

  /** Stops the timer and notes the manager's serial. */
  void Reset() noexcept;

  void Check() noexcept;

  /** The next check runs even when the warnings did not change. */
  void ForceCheck() noexcept {
    last_serial = 0;
  }

  bool IsTimerActive() const noexcept {
    return timer.IsActive();
  }

  unsigned GetRepeatCounter() const noexcept {
    return repeat_counter;
  }

  /** The repeat timer's tick. */
  void OnTimer() noexcept;

private:
  void PlaySound(unsigned state, const AirspaceInterceptSolution &solution) noexcept;
};

/**
 * The UI thread's monitors, run at most every 500 ms, 25 ms after new
 * calculated data: manual-wind expiry, airspace warnings, the start speed,
 * task advance, MAT and traffic alarm sounds.  Registers itself with the
 * UI blackboard for its lifetime.
 */
class AllMonitors final : public NullBlackboardListener {
  UIBlackboard &blackboard;
  ProtectedTaskManager *const task_manager;

  RateLimitedBlackboardListener limiter;

  AirspaceWarningMonitor airspace_warnings;

  /** when the last start-speed message was shown */
  std::optional<UI::TimePoint> last_start_speed_message;

  std::uint8_t last_alarm_level = 0;
  std::optional<TrafficAlarm> last_alarm;
  std::optional<UI::TimePoint> last_alarm_sound;

  /** the waypoint id of the best alternate; -1: none */
  int last_alternate_id = -1;

public:
  /** A start-speed message at most this often. */
  static constexpr std::chrono::seconds START_SPEED_INTERVAL{30};

  /** The same traffic alarm again at most this often. */
  static constexpr std::chrono::seconds ALARM_REPEAT{5};

  /** @param task_manager may be null (no start-speed check) */
  AllMonitors(UIBlackboard &blackboard,
              ProtectedTaskManager *task_manager) noexcept;
  ~AllMonitors() noexcept;

  AllMonitors(const AllMonitors &) = delete;
  AllMonitors &operator=(const AllMonitors &) = delete;

  const AirspaceWarningMonitor &GetAirspaceWarningMonitor() const noexcept {
    return airspace_warnings;
  }

  /** The rate-limited run. */
  void Check();

  void OnCalculatedUpdate(const MoreData &basic,
                          const DerivedInfo &calculated) override;

private:
  void CheckManualWind() noexcept;
  void CheckStartSpeed() noexcept;
  void CheckTrafficAlarm() noexcept;
  void CheckAlternates() noexcept;
};
