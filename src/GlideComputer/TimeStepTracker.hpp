#pragma once

/**
 * The time step of a sub-computer.  Update() gives 0 (too early, or the
 * first call), -1 (time warp: back by the warp tolerance or more, or a step
 * above 4 hours) or the step in seconds.
 */
class TimeStepTracker {
  double last = -1;

public:
  static constexpr double MAX_STEP = 14400;

  void Reset() noexcept {
    last = -1;
  }

  bool IsDefined() const noexcept {
    return last >= 0;
  }

  double GetLast() const noexcept {
    return last;
  }

  double Update(double now, double min_step, double warp_tolerance) noexcept {
    if (last < 0) {
      last = now;
      return 0;
    }

    if (now < last) {
      const double back = last - now;
      last = now;
      return back < warp_tolerance ? 0 : -1;
    }

    const double dt = now - last;
    if (dt < min_step)
      return 0;

    last = now;
    return dt <= MAX_STEP ? dt : -1;
  }
};
