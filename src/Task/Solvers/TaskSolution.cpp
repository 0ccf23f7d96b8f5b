#include "Task/Solvers/TaskSolution.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/GlideState.hpp"
#include "TaskGlide/MacCready.hpp"
#include "Task/Points/OrderedTaskPoint.hpp"

#include <algorithm>

namespace {

GlideResult
Solve(const GeoVector &vector, double min_arrival_altitude, const AircraftState &state,
      const GlideSettings &settings, const GlidePolar &polar) noexcept
{
  const GlideState gs(vector, min_arrival_altitude, state.altitude, state.wind);
  return MacCreadySolve(settings, polar, gs);
}

} // namespace

GlideResult
TaskSolution::GlideSolutionRemaining(const TaskPoint &point, const AircraftState &state,
                                     const GlideSettings &settings, const GlidePolar &polar,
                                     double min_height) noexcept
{
  return Solve(point.GetVectorRemaining(state.location),
               std::max(point.GetElevation(), min_height), state, settings, polar);
}

GlideResult
TaskSolution::GlideSolutionPlanned(const OrderedTaskPoint &point, const AircraftState &state,
                                   const GlideSettings &settings, const GlidePolar &polar,
                                   double min_height) noexcept
{
  return Solve(point.GetPlannedVector(), std::max(point.GetElevation(), min_height), state,
               settings, polar);
}

GlideResult
TaskSolution::GlideSolutionTravelled(const OrderedTaskPoint &point, const AircraftState &state,
                                     const GlideSettings &settings, const GlidePolar &polar,
                                     double min_height) noexcept
{
  return Solve(point.GetTravelledVector(), std::max(point.GetElevation(), min_height), state,
               settings, polar);
}

GlideResult
TaskSolution::GlideSolutionSink(const TaskPoint &point, const AircraftState &state,
                                const GlideSettings &settings, const GlidePolar &polar,
                                double sink_rate) noexcept
{
  const GlideState gs(point.GetVectorRemaining(state.location), point.GetElevation(),
                      state.altitude, state.wind);
  return MacCready(settings, polar).SolveSink(gs, sink_rate);
}
