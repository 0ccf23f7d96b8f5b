#pragma once

#include "TaskGlide/GlideResult.hpp"

struct GlideSettings;
struct GlideState;
class GlidePolar;

/** Turns one glide problem into one glide solution.  Built on the stack for each question. */
class MacCready {
  const GlideSettings &settings;
  const GlidePolar &glide_polar;
  const double cruise_efficiency;

public:
  MacCready(const GlideSettings &settings, const GlidePolar &glide_polar) noexcept;

  /** The solution with climbs as needed. */
  [[gnu::pure]] GlideResult Solve(const GlideState &state) const noexcept;

  /** Glide without climbing, whatever the altitude (the altitude difference may end negative). */
  [[gnu::pure]] GlideResult SolveStraight(const GlideState &state) const noexcept;

  /** Glide at v_opt with the given sink rate, without climbing. */
  [[gnu::pure]] GlideResult SolveSink(const GlideState &state, double sink_rate) const noexcept;

  /**
   * Glide at airspeed v with sink rate s.  With allow_partial the distance is cut to what the
   * height allows.
   */
  [[gnu::pure]] GlideResult SolveGlide(const GlideState &state, double v, double s,
                                       bool allow_partial = false) const noexcept;

private:
  GlideResult SolveVertical(const GlideState &state) const noexcept;
  GlideResult SolveCruise(const GlideState &state) const noexcept;
  GlideResult OptimalGlide(const GlideState &state, bool allow_partial) const noexcept;
};

/** MacCready(settings, polar).Solve(state) */
[[gnu::pure]] GlideResult MacCreadySolve(const GlideSettings &settings, const GlidePolar &polar,
                                         const GlideState &state) noexcept;
