// GCC 12 takes the reinsertion buffer of boost's R*-tree (a fixed-size
// array filled before std::partial_sort reads it) for uninitialised: a
// false positive inside boost's header, reported for this file only.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "Airspaces.hpp"
#include "InterceptPerformance.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "Terrain/RasterTerrain.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

Airspaces::Airspaces() noexcept
{
  projection.Reset(GeoPoint::Invalid());
}

Airspaces::~Airspaces() noexcept
{
  Clear();
}

void
Airspaces::Add(AirspacePtr airspace)
{
  if (airspace == nullptr)
    return;

  /* the next QNH and weekday apply in full */
  qnh = AtmosphericPressure::Zero();
  day_mask = 0xff;

  const GeoPoint reference = airspace->GetReferenceLocation();
  if (IsEmpty())
    projection.Reset(reference);
  projection.Extend(reference);

  pending.push_back(std::move(airspace));
}

namespace {

/**
 * Projects the borders in place and returns their boxes; many (those of a
 * whole file) on several threads.  Insertion stays in order: the index's
 * shape, and so the order of query results, depends on it.
 */
std::vector<FlatBoundingBox>
ProjectBorders(const std::deque<AirspacePtr> &airspaces,
               const FlatProjection &projection)
{
  std::vector<FlatBoundingBox> boxes(airspaces.size());
  const auto project = [&](std::size_t begin, std::size_t end) noexcept {
    for (std::size_t i = begin; i < end; ++i)
      boxes[i] = airspaces[i]->Project(projection);
  };

  constexpr std::size_t MIN_PER_THREAD = 1024;
  const std::size_t n = std::min<std::size_t>({
      std::max(std::thread::hardware_concurrency(), 1u), 8,
      airspaces.size() / MIN_PER_THREAD});

  std::vector<std::thread> threads;
  std::size_t done = 0;
  try {
    for (std::size_t t = 1; t < n; ++t) {
      const std::size_t end = airspaces.size() * t / n;
      threads.emplace_back(project, done, end);
      done = end;
    }
  } catch (const std::system_error &) {
    /* no more threads: the rest here */
  }

  project(done, airspaces.size());
  for (auto &t : threads)
    t.join();
  return boxes;
}

} // namespace

void
Airspaces::Optimise()
{
  if (IsEmpty())
    return;

  if (projection.Update()) {
    /* every box is in the old projection's units */
    for (const Airspace &value : tree)
      pending.push_back(value.GetMutablePtr());
    tree.clear();
  }

  const std::vector<FlatBoundingBox> boxes = ProjectBorders(pending, projection);
  for (std::size_t i = 0; i < pending.size(); ++i)
    tree.insert(Airspace(std::move(pending[i]), boxes[i]));

  pending.clear();
  ++serial;
}

void
Airspaces::Clear() noexcept
{
  /* the airspaces are freed in the order of their addresses (about that
     of reading them), one neighbour in memory after the other, not at
     random in tree order */
  std::vector<AirspacePtr> all;
  try {
    all.reserve(tree.size());
    for (const Airspace &value : tree)
      all.push_back(value.GetMutablePtr());
  } catch (...) {
    /* no memory: in tree order */
  }

  tree.clear();
  pending.clear();

  std::sort(all.begin(), all.end(), [](const AirspacePtr &a, const AirspacePtr &b) {
    return std::less<>{}(a.get(), b.get());
  });
}

void
Airspaces::Swap(Airspaces &other) noexcept
{
  using std::swap;
  swap(qnh, other.qnh);
  swap(day_mask, other.day_mask);
  tree.swap(other.tree);
  swap(projection, other.projection);
  pending.swap(other.pending);

  ++serial;
  ++other.serial;
}

FlatBoundingBox
Airspaces::RangeBox(const GeoPoint &location, double range) const noexcept
{
  const FlatGeoPoint p = projection.ProjectInteger(location);

  /* a huge range (a long time limit) covers everything, but must not
     overflow the integer box */
  constexpr double MAX_UNITS = 1 << 30;
  double units = range * FlatProjection::kUnitsPerMetre;
  if (!(units > 0))
    units = 0;
  else if (units > MAX_UNITS)
    units = MAX_UNITS;
  const int64_t r = std::lround(units);

  const auto clamp = [](int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  return FlatBoundingBox(clamp(p.x - r), clamp(p.y - r),
                         clamp(p.x + r), clamp(p.y + r));
}

bool
Airspaces::SegmentMeetsBox(FlatGeoPoint a, FlatGeoPoint b,
                           const FlatBoundingBox &box) noexcept
{
  /* clip the segment's parameter range against both slabs */
  double t0 = 0, t1 = 1;

  const auto clip = [&t0, &t1](double p, double d, double lo, double hi) {
    if (d == 0)
      return p >= lo && p <= hi;

    double ta = (lo - p) / d, tb = (hi - p) / d;
    if (ta > tb)
      std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    return t0 <= t1;
  };

  return clip(a.x, double(b.x) - a.x, box.lower_left.x, box.upper_right.x) &&
    clip(a.y, double(b.y) - a.y, box.lower_left.y, box.upper_right.y);
}

std::vector<Airspace>
Airspaces::QueryWithinRange(const GeoPoint &location, double range) const
{
  std::vector<Airspace> result;
  QueryWithinRange(location, range,
                   [&result](const Airspace &a) { result.push_back(a); });
  return result;
}

std::vector<Airspace>
Airspaces::QueryInside(const GeoPoint &location) const
{
  std::vector<Airspace> result;
  QueryInside(location, [&result](const Airspace &a) { result.push_back(a); });
  return result;
}

std::vector<Airspace>
Airspaces::QueryInside(const AircraftState &state) const
{
  namespace bgi = boost::geometry::index;

  std::vector<Airspace> result;
  tree.query(bgi::intersects(projection.ProjectInteger(state.location)) &&
             bgi::satisfies([&state](const Airspace &a) {
               return a.GetAirspace().Inside(state);
             }),
             std::back_inserter(result));
  return result;
}

std::vector<Airspace>
Airspaces::QueryIntersecting(const GeoPoint &start, const GeoPoint &end) const
{
  std::vector<Airspace> result;
  QueryIntersecting(start, end,
                    [&result](const Airspace &a) { result.push_back(a); });
  return result;
}

void
Airspaces::VisitIntersecting(const GeoPoint &start, const GeoPoint &end,
                             bool include_inside,
                             AirspaceIntersectionVisitor &visitor) const
{
  /* collected first: a visitor may do anything, also run queries */
  for (const Airspace &value : QueryIntersecting(start, end)) {
    auto crossings = value.GetAirspace().Intersects(start, end, projection);
    if (!crossings.empty()) {
      visitor.SetIntersections(std::move(crossings));
      visitor.Visit(value.GetAirspacePtr());
    }
  }

  if (include_inside) {
    for (const Airspace &value : QueryInside(start)) {
      if (value.GetAirspace().Inside(end)) {
        visitor.SetIntersections({{start, end}});
        visitor.Visit(value.GetAirspacePtr());
      }
    }
  }
}

void
Airspaces::SetFlightLevels(AtmosphericPressure pressure) noexcept
{
  /* whole hectopascals: smaller changes do not move a limit noticeably */
  if (std::trunc(pressure.GetHectoPascal()) == std::trunc(qnh.GetHectoPascal()))
    return;

  qnh = pressure;
  for (const Airspace &value : tree)
    value.GetMutableAirspace().SetFlightLevel(pressure);
}

void
Airspaces::SetActivity(std::uint8_t mask) noexcept
{
  if (mask == day_mask)
    return;

  day_mask = mask;
  for (const Airspace &value : tree)
    value.GetMutableAirspace().SetActivity(mask);
}

void
Airspaces::ClearClearance() const noexcept
{
  for (const Airspace &value : tree)
    value.GetAirspace().ClearClearance();
}

void
Airspaces::SetGroundLevels(const RasterTerrain &terrain) noexcept
{
  const RasterTerrain::Lease map(terrain);

  for (const Airspace &value : tree) {
    AbstractAirspace &airspace = value.GetMutableAirspace();
    if (!airspace.NeedGroundLevel())
      continue;

    const FlatBoundingBox &box = value.GetBoundingBox();
    const FlatGeoPoint center(int32_t((int64_t(box.lower_left.x) + box.upper_right.x) / 2),
                              int32_t((int64_t(box.lower_left.y) + box.upper_right.y) / 2));
    const TerrainHeight height = map->GetHeight(projection.Unproject(center));
    /* no data (and water) count as sea level */
    airspace.SetGroundLevel(height.GetValueOr0());
  }
}

std::vector<Airspace>
Airspaces::CopyValues() const
{
  std::vector<Airspace> result;
  result.reserve(tree.size());
  result.assign(tree.begin(), tree.end());
  return result;
}

bool
Airspaces::SynchroniseInRange(const Airspaces &master, const GeoPoint &location,
                              double range, const AirspacePredicate &predicate)
{
  qnh = master.qnh;
  day_mask = master.day_mask;
  projection = master.projection;

  std::vector<Airspace> selected;
  master.QueryWithinRange(location, range, [&](const Airspace &a) {
    if (predicate(a.GetAirspace()))
      selected.push_back(a);
  });

  if (selected.size() == tree.size()) {
    /* the same set of airspaces, in any order? */
    std::vector<const AbstractAirspace *> a, b;
    a.reserve(selected.size());
    b.reserve(selected.size());
    for (const Airspace &v : selected)
      a.push_back(&v.GetAirspace());
    for (const Airspace &v : tree)
      b.push_back(&v.GetAirspace());
    std::sort(a.begin(), a.end(), std::less<>{});
    std::sort(b.begin(), b.end(), std::less<>{});
    if (a == b)
      return false;
  }

  ClearClearance();
  tree.clear();
  for (Airspace &value : selected)
    tree.insert(std::move(value));

  ++serial;
  return true;
}

ConstAirspacePtr
Airspaces::FindSoonest(const AircraftState &state,
                       const InterceptPerformance &performance,
                       const AirspacePredicate &predicate,
                       double max_time) const
{
  const double range = performance.max_speed * max_time;

  ConstAirspacePtr best;
  double best_time = 0;

  QueryWithinRange(state.location, range, [&](const Airspace &value) {
    const AbstractAirspace &airspace = value.GetAirspace();
    if (!predicate(airspace))
      return;

    const GeoPoint closest = airspace.ClosestPoint(state.location, projection);
    const auto solution = airspace.InterceptSegment(state, performance,
                                                    closest, closest);
    if (solution.elapsed_time < 0 || solution.elapsed_time > max_time)
      return;

    if (best == nullptr || solution.elapsed_time < best_time) {
      best = value.GetAirspacePtr();
      best_time = solution.elapsed_time;
    }
  });

  return best;
}
