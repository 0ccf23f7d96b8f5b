#include "TaskGlide/MacCready.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideState.hpp"
#include "Foundation/Math/ZeroFinder.hpp"

namespace {

/** Searches the airspeed of the flattest glide over the ground (MacCready 0). */
class MacCreadyVopt final : public ZeroFinder {
  const GlideState &state;
  const MacCready &solver;
  const GlidePolar &polar;
  const bool allow_partial;

public:
  GlideResult result;
  double result_v = -1;

  MacCreadyVopt(const GlideState &_state, const MacCready &_solver, const GlidePolar &_polar,
                bool _allow_partial) noexcept
    : ZeroFinder(_polar.GetVMin(), _polar.GetVMax(), 0.001),
      state(_state), solver(_solver), polar(_polar), allow_partial(_allow_partial) {}

  double f(double v) noexcept override {
    result = solver.SolveGlide(state, v, polar.SinkRateAtSpeed(v), allow_partial);
    result_v = v;
    if (!result.IsOk() || result.vector.distance <= 0)
      return 1000000;
    return 1024 * result.height_glide / result.vector.distance;
  }

  GlideResult Solve() noexcept {
    const double v = FindMin(polar.GetVMin());
    if (result_v != v)
      f(v);
    return result;
  }
};

} // namespace

MacCready::MacCready(const GlideSettings &_settings, const GlidePolar &_glide_polar) noexcept
  : settings(_settings), glide_polar(_glide_polar),
    cruise_efficiency(_glide_polar.GetCruiseEfficiency())
{
}

GlideResult
MacCready::SolveGlide(const GlideState &state, double v, double s,
                      bool allow_partial) const noexcept
{
  GlideResult result(state, v);

  const double g = state.CalcAverageSpeed(v * cruise_efficiency);
  if (g <= 0) {
    result.vector.distance = 0;
    result.validity = GlideResult::Validity::WindTooStrong;
    return result;
  }

  result.validity = GlideResult::Validity::Valid;

  if (allow_partial && result.vector.distance * s > g * state.altitude_difference)
    // not enough height for the whole leg: glide as far as it goes
    result.vector.distance = state.altitude_difference < 0
      ? 0
      : g * state.altitude_difference / s;

  result.height_climb = 0;
  result.time_elapsed = result.vector.distance / g;
  result.height_glide = s * result.time_elapsed;
  result.altitude_difference -= result.height_glide;
  result.time_virtual = result.height_glide * glide_polar.GetInvMC();
  result.pure_glide_height = result.height_glide;
  result.pure_glide_altitude_difference -= result.height_glide;
  return result;
}

GlideResult
MacCready::SolveVertical(const GlideState &state) const noexcept
{
  GlideResult result(state, glide_polar.GetVBestLD());

  if (state.altitude_difference >= 0) {
    result.validity = GlideResult::Validity::Valid;
    return result;
  }

  const double w = state.wind.norm;
  const double u = result.v_opt * cruise_efficiency;
  if (u - w <= 0) {
    result.validity = GlideResult::Validity::WindTooStrong;
    return result;
  }

  // climbing in place: the time the drift takes to be flown back is part of the cost
  const double e = glide_polar.GetMC() * (u - w) - w;
  if (e <= 0) {
    result.validity = GlideResult::Validity::MacCreadyTooLow;
    return result;
  }

  result.validity = GlideResult::Validity::Valid;
  result.pure_glide_height = 0;
  result.time_virtual = 0;
  result.height_glide = 0;
  result.height_climb = -state.altitude_difference;

  const double c = (w - u) * state.altitude_difference / e;
  result.time_elapsed = w * c / (u - w) + c;
  return result;
}

GlideResult
MacCready::SolveCruise(const GlideState &state) const noexcept
{
  const double mc = glide_polar.GetMC();
  const double inv_mc = glide_polar.GetInvMC();
  const double v = glide_polar.GetVBestLD();
  const double s = glide_polar.GetSBestLD();

  GlideResult result(state, v);

  // one cycle of cruise and climb
  const double cycle = 1 + s * inv_mc;
  const double g = state.CalcAverageSpeed(cruise_efficiency * v / cycle);
  if (g <= 0) {
    result.validity = GlideResult::Validity::WindTooStrong;
    result.vector.distance = 0;
    return result;
  }

  double climb_time = 0;
  double distance = state.vector.distance;
  if (state.altitude_difference < 0) {
    // the missing height is climbed first, drifting meanwhile
    climb_time = -state.altitude_difference * inv_mc;
    distance = state.DriftedDistance(climb_time);
  }

  result.validity = GlideResult::Validity::Valid;
  result.time_virtual = 0;
  result.effective_wind_speed *= cycle;
  result.time_elapsed = distance / g + climb_time;

  const double glide_time = distance / (g * cycle);
  result.height_climb = (s * inv_mc * glide_time + climb_time) * mc;
  result.height_glide = glide_time * s;
  result.altitude_difference -= result.height_glide;

  const double ld = glide_polar.GetLDOverGround(state.vector.bearing, state.wind);
  result.pure_glide_height = state.vector.distance / ld;
  result.pure_glide_altitude_difference -= result.pure_glide_height;
  return result;
}

GlideResult
MacCready::OptimalGlide(const GlideState &state, bool allow_partial) const noexcept
{
  MacCreadyVopt search(state, *this, glide_polar, allow_partial);
  return search.Solve();
}

GlideResult
MacCready::Solve(const GlideState &state) const noexcept
{
  if (!glide_polar.IsValid()) {
    GlideResult result;
    result.Reset();
    return result;
  }

  if (state.vector.distance <= 0)
    return SolveVertical(state);

  if (glide_polar.GetMC() <= 0)
    return OptimalGlide(state, false);

  if (state.altitude_difference < 0)
    return SolveCruise(state);

  GlideResult result = SolveGlide(state, glide_polar.GetVBestLD(), glide_polar.GetSBestLD(),
                                  true);
  if (result.IsOk() && result.vector.distance >= state.vector.distance)
    return result;

  // the rest of the leg is flown with climbs
  const GeoVector rest(state.vector.distance - result.vector.distance, state.vector.bearing);
  const GlideState rest_state(rest, state.min_arrival_altitude,
                              state.min_arrival_altitude + state.altitude_difference
                              - result.height_glide,
                              state.wind);
  result.Add(SolveCruise(rest_state));
  return result;
}

GlideResult
MacCready::SolveStraight(const GlideState &state) const noexcept
{
  if (!glide_polar.IsValid()) {
    GlideResult result;
    result.Reset();
    return result;
  }

  if (state.vector.distance <= 0)
    return SolveVertical(state);

  if (glide_polar.GetMC() <= 0)
    return OptimalGlide(state, false);

  return SolveGlide(state, glide_polar.GetVBestLD(), glide_polar.GetSBestLD(), false);
}

GlideResult
MacCready::SolveSink(const GlideState &state, double sink_rate) const noexcept
{
  return SolveGlide(state, glide_polar.GetVBestLD(), sink_rate, false);
}

GlideResult
MacCreadySolve(const GlideSettings &settings, const GlidePolar &polar,
               const GlideState &state) noexcept
{
  return MacCready(settings, polar).Solve(state);
}
