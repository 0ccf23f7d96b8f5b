#pragma once

#include "AbstractAirspace.hpp"
#include "AirspaceInterceptSolution.hpp"

#include <array>
#include <cstdint>

/** A stretch of a predicted path, in metres from the aircraft. */
struct PathInterval {
  double start;
  GeoPoint start_location;
  double end;
  GeoPoint end_location;

  static constexpr PathInterval Invalid() noexcept {
    return {-1, GeoPoint(Angle::Zero(), Angle::Zero()),
            -1, GeoPoint(Angle::Zero(), Angle::Zero())};
  }

  constexpr bool IsValid() const noexcept {
    return start >= 0 && end >= 0;
  }

  constexpr double Length() const noexcept {
    return end - start;
  }

  bool operator==(const PathInterval &) const noexcept = default;
};

/**
 * The warning state of one airspace: how it is threatened in this update,
 * when it can be reached, and the pilot's acknowledgements.
 */
class AirspaceWarning {
public:
  enum State : std::uint8_t {
    NONE = 0,
    TASK_PATH = 1,
    FILTER_PATH = 2,
    STRAIGHT_PATH = 3,
    INSIDE = 4,
  };

private:
  ConstAirspacePtr airspace;
  State state = NONE, state_last = NONE;
  AirspaceInterceptSolution solution = {GeoPoint::Invalid(), -1, 0, -1};

  /** seconds of quiet left; -1 waits to be loaded with the acknowledgement time */
  std::int32_t acktime_warning = 0, acktime_inside = 0;
  std::int32_t debounce_time = 60;

  bool ack_day = false;
  bool clearance = false;
  bool covered = false;
  bool unacknowledged = true, unacknowledged_last = true;

  std::array<PathInterval, 3> intervals{PathInterval::Invalid(),
                                        PathInterval::Invalid(),
                                        PathInterval::Invalid()};

public:
  explicit AirspaceWarning(ConstAirspacePtr _airspace) noexcept
    :airspace(std::move(_airspace)) {}

  const AbstractAirspace &GetAirspace() const noexcept { return *airspace; }
  const ConstAirspacePtr &GetAirspacePtr() const noexcept { return airspace; }

  State GetState() const noexcept { return state; }
  State GetStateLast() const noexcept { return state_last; }
  const AirspaceInterceptSolution &GetSolution() const noexcept { return solution; }

  std::int32_t GetAckTimeWarning() const noexcept { return acktime_warning; }
  std::int32_t GetAckTimeInside() const noexcept { return acktime_inside; }

  bool GetAckDay() const noexcept { return ack_day; }
  bool GetClearance() const noexcept { return clearance; }
  bool IsCovered() const noexcept { return covered; }

  void SetAckDay(bool set) noexcept {
    ack_day = set;
    unacknowledged = IsUnacknowledged();
  }

  void SetClearance(bool set) noexcept {
    clearance = set;
    unacknowledged = IsUnacknowledged();
  }

  void SetCovered(bool set) noexcept { covered = set; }

  /** Overrides state and solution (the clearance step's re-evaluation). */
  void SetStateSolution(State _state,
                        const AirspaceInterceptSolution &_solution) noexcept {
    state = _state;
    solution = _solution;
  }

  [[gnu::pure]] bool IsUnacknowledged() const noexcept;

  bool IsActiveUnacknowledged() const noexcept {
    return state != NONE && IsUnacknowledged();
  }

  bool IsAckWarning() const noexcept { return acktime_warning != 0; }
  bool IsAckInside() const noexcept { return acktime_inside != 0; }

  void Acknowledge() noexcept;
  void SetAckWarning(bool set) noexcept;
  void SetAckInside(bool set) noexcept;

  /** Raises the state (and takes the solution) when @p _state is at least
      the current one. */
  void UpdateSolution(State _state,
                      const AirspaceInterceptSolution &_solution) noexcept {
    if (_state >= state) {
      state = _state;
      solution = _solution;
    }
  }

  /** Starts an update: remembers this one and clears the state. */
  void SaveState() noexcept;

  /**
   * Runs the timers down by @p dt seconds.
   *
   * @return false when the warning is no longer needed
   */
  bool WarningLive(unsigned ack_time, unsigned dt) noexcept;

  [[gnu::pure]] bool ChangedState() const noexcept;

  /** For the predicted states 1 to 3; others read the invalid interval. */
  [[gnu::pure]] PathInterval GetInterval(State s) const noexcept;
  void SetInterval(State s, const PathInterval &interval) noexcept;

  /** The list order: unacknowledged first, then higher state, then the
      earlier intercept (no solution before any). */
  [[gnu::pure]] bool operator<(const AirspaceWarning &other) const noexcept;

  static constexpr bool IsPredicted(State s) noexcept {
    return s >= TASK_PATH && s <= STRAIGHT_PATH;
  }
};
