// Solutions per second of the glide solver and the speed-to-fly searches.  They run for every
// task point, every landable and 98 route directions on each fix.

#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideResult.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "TaskGlide/GlideState.hpp"
#include "TaskGlide/MacCready.hpp"

#include <benchmark/benchmark.h>

namespace {

const GlideSettings SETTINGS{true};

void
SolveLegs(benchmark::State &state, double mc, double distance, double altitude_difference,
          SpeedVector wind)
{
  const GlidePolar polar(mc);
  const MacCready solver(SETTINGS, polar);

  // a fan of bearings, so that the wind acts differently on each leg
  GlideState legs[16];
  for (unsigned i = 0; i < 16; ++i)
    legs[i] = GlideState(GeoVector(distance, Angle::Degrees(22.5 * i)), 500,
                         500 + altitude_difference, wind);

  unsigned i = 0;
  for (auto _ : state) {
    GlideResult r = solver.Solve(legs[i++ % 16]);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("solutions");
}

void
SolveFinalGlide(benchmark::State &state)
{
  SolveLegs(state, 1, 20000, 1500, SpeedVector::Zero());
}

void
SolveGlideClimbWind(benchmark::State &state)
{
  SolveLegs(state, 1.5, 100000, 600, SpeedVector(Angle::Degrees(250), 8));
}

void
SolveOptimumMc0(benchmark::State &state)
{
  SolveLegs(state, 0, 50000, 2000, SpeedVector(Angle::Degrees(250), 8));
}

void
SpeedToFly(benchmark::State &state)
{
  const GlidePolar polar(1);
  double net_sink = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(polar.SpeedToFly(net_sink, 0));
    net_sink = net_sink > 2 ? -1 : net_sink + 0.125;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("solutions");
}

void
SpeedToFlyForState(benchmark::State &state)
{
  const GlidePolar polar(0);

  AircraftState aircraft;
  aircraft.Reset();
  aircraft.g_load = 1.1;

  GlideResult solution;
  solution.Reset();
  solution.validity = GlideResult::Validity::Valid;
  solution.head_wind = 6;

  for (auto _ : state) {
    aircraft.netto_vario = aircraft.netto_vario > 0.5 ? -2 : aircraft.netto_vario + 0.125;
    benchmark::DoNotOptimize(polar.SpeedToFlyForState(aircraft, solution, false));
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("solutions");
}

} // namespace

BENCHMARK(SolveFinalGlide);
BENCHMARK(SolveGlideClimbWind);
BENCHMARK(SolveOptimumMc0);
BENCHMARK(SpeedToFly);
BENCHMARK(SpeedToFlyForState);
