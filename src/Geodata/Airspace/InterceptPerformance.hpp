#pragma once

class GlidePolar;
class AircraftStateFilter;
struct GlideResult;

/**
 * How fast the aircraft can move horizontally and vertically, for the
 * search of the earliest point at which it can be inside an airspace.
 */
struct InterceptPerformance {
  /** m/s added to the vertical rates */
  double tolerance;
  /** m/s over ground */
  double cruise_speed;
  /** m/s of sink while cruising; negative means climbing */
  double cruise_descent;
  /** m/s */
  double max_descent;
  /** m/s */
  double max_climb;
  /** m/s */
  double max_speed;

  /** Cruise at the MacCready speed, climb at the MacCready value. */
  [[gnu::pure]] static InterceptPerformance
  FromGlidePolar(const GlidePolar &polar) noexcept;

  /** The filtered recent motion goes on. */
  [[gnu::pure]] static InterceptPerformance
  FromStateFilter(const AircraftStateFilter &filter) noexcept;

  /** The remaining glide solution of the current task leg. */
  [[gnu::pure]] static InterceptPerformance
  FromGlideResult(const GlideResult &leg, const GlidePolar &polar) noexcept;

  /** A plain glider when nothing better is known. */
  static constexpr InterceptPerformance Fallback() noexcept {
    return {0, 30, 2, 2, 10, 30};
  }
};
