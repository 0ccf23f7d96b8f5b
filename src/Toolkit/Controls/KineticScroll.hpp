#pragma once

#include "Toolkit/Window/EventQueue.hpp"

/**
 * A fling: follows the pointer while it is dragged, then glides on
 * with constant deceleration to rest after the stopping time.  The time
 * base is the UI event queue's clock.
 */
class KineticScroll {
  double stopping_time;
  bool steady = true;
  int last_position = 0, end_position = 0;
  /** pixels per second */
  double velocity = 0;
  UI::TimePoint clock{};
  bool clock_set = false;

public:
  explicit KineticScroll(double _stopping_time = 1.0) noexcept
    :stopping_time(_stopping_time) {}

  /** A new drag at @p position. */
  void Reset(int position) noexcept;

  /** The pointer moved; recorded at most every 15 ms. */
  void MouseMove(int position) noexcept;

  /**
   * The pointer was released: a fling when the last move is at most
   * 200 ms old, else a stop where it is.
   */
  void MouseUp(int position) noexcept;

  /** The position now; at the end the fling becomes steady. */
  int GetPosition() noexcept;

  bool IsSteady() const noexcept { return steady; }

  int GetEndPosition() const noexcept { return end_position; }

  /** The UI clock, or the steady clock without an event queue. */
  static UI::TimePoint Now() noexcept;

private:
  double ElapsedSeconds(UI::TimePoint now) const noexcept;
};
