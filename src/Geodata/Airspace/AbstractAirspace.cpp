#include "AbstractAirspace.hpp"
#include "AirspaceAircraftIntercept.hpp"
#include "GreatCircle.hpp"
#include "TaskGlide/AircraftState.hpp"

bool
AbstractAirspace::InsideBand(const AircraftState &state) const noexcept
{
  return base.IsBelow(state, 0) && top.IsAbove(state, 0);
}

bool
AbstractAirspace::Inside(const AircraftState &state) const noexcept
{
  return InsideBand(state) && Inside(state.location);
}

std::optional<std::string_view>
AbstractAirspace::GetNotamKey() const noexcept
{
  if (type == NOTAM_TYPE && !station.empty())
    return std::string_view{station};
  return std::nullopt;
}

void
AbstractAirspace::SetProperties(std::string &&_name, std::string &&_station,
                                AirspaceClass _class, AirspaceClass _type,
                                const AirspaceAltitude &_base,
                                const AirspaceAltitude &_top) noexcept
{
  name = std::move(_name);
  station = std::move(_station);
  airspace_class = _class;
  type = _type;
  base = _base;
  top = _top;
}

AirspaceInterceptSolution
AbstractAirspace::Intercept(const AircraftState &state, const GeoPoint &end,
                            const FlatProjection &projection,
                            const InterceptPerformance &performance) const
{
  AirspaceInterceptSolution best = AirspaceInterceptSolution::Invalid();
  for (const auto &[entry, exit] : Intersects(state.location, end, projection)) {
    const auto solution = InterceptSegment(state, performance, entry, exit);
    if (solution.IsEarlierThan(best))
      best = solution;
  }
  return best;
}

AirspaceInterceptSolution
AbstractAirspace::InterceptSegment(const AircraftState &state,
                                   const InterceptPerformance &performance,
                                   const GeoPoint &start,
                                   const GeoPoint &end) const noexcept
{
  const GeoPoint &location = state.location;

  /* at the aircraft itself only the climb or descent counts */
  const bool here = start == end && start == location;
  const double d_start = here ? 0. : location.EllipsoidDistance(start);
  const double d_end = here ? 0. : location.EllipsoidDistance(end);

  const double base_altitude = base.GetAltitude(state);
  const double top_altitude = top.GetAltitude(state);
  const InterceptModel model(performance, state.altitude,
                             base_altitude, top_altitude);

  AirspaceInterceptSolution best = AirspaceInterceptSolution::Invalid();
  const auto consider = [&best](const AirspaceInterceptSolution &s) {
    if (s.IsEarlierThan(best))
      best = s;
  };

  if (!here) {
    consider(model.SolveVertical(d_start));
    if (d_end != d_start)
      consider(model.SolveVertical(d_end));
  }

  consider(model.SolveHorizontal(d_start, d_end, top_altitude));
  if (!base.IsTerrain())
    consider(model.SolveHorizontal(d_start, d_end, base_altitude));

  if (!best.IsValid())
    return best;

  if (best.distance == d_start)
    best.location = start;
  else if (best.distance == d_end)
    best.location = end;
  else if (d_end > 0)
    best.location = GreatCircleIntermediate(location, end,
                                            best.distance / d_end *
                                            location.Distance(end));
  else
    best.location = start;

  return best;
}
