#include "Task/Points/SampledTaskPoint.hpp"
#include "TaskGlide/AircraftState.hpp"

#include <cmath>

SampledTaskPoint::SampledTaskPoint(const GeoPoint &location, bool _boundary_scored) noexcept
  : boundary_scored(_boundary_scored),
    nominal_points{SearchPoint(location)},
    search_max_total(location), search_max(location), search_min(location) {}

bool
SampledTaskPoint::AddInsideSample(const AircraftState &state,
                                  const FlatProjection &projection)
{
  const SearchPoint sample(state.location, projection);
  if (sampled_points.size() >= 3) {
    /* the polygon test does not close the polygon by itself */
    sampled_points.push_back(sampled_points.front());
    const bool inside = sampled_points.IsInside(sample.GetFlatLocation());
    sampled_points.pop_back();
    if (inside)
      return false;
  }

  sampled_points.push_back(sample);
  sampled_points.PruneToHull();

  /* thin the hull with a growing tolerance until it is small enough; the
     tolerance overflows to infinity after a handful of rounds, which drops
     every point on an edge */
  for (double x = 2; sampled_points.size() > kMaxSamples && std::isfinite(x); x *= x)
    sampled_points.PruneInterior(x * 1e-8);

  return true;
}

void
SampledTaskPoint::ClearSampleAllButLast(const AircraftState &state,
                                        const FlatProjection &projection)
{
  sampled_points.clear();
  sampled_points.emplace_back(state.location, projection);
}

void
SampledTaskPoint::UpdateOZ(const FlatProjection &projection, const OZBoundary &boundary)
{
  search_max = search_min = nominal_points.front();

  boundary_points.clear();
  boundary_points.reserve(boundary.size());
  for (const GeoPoint &p : boundary)
    boundary_points.emplace_back(p, projection);

  UpdateProjection(projection);
}

void
SampledTaskPoint::UpdateProjection(const FlatProjection &projection) noexcept
{
  nominal_points.Project(projection);
  sampled_points.Project(projection);
  boundary_points.Project(projection);
  search_max.UpdateFlat(projection);
  search_min.UpdateFlat(projection);
  search_max_total.UpdateFlat(projection);
}
