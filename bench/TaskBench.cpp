// Time of the ordered task's per-fix update (transitions, sampling, distances
// with the minimum search, glide solutions) for a 300 km racing task and a
// 10-point AAT flown with one fix a second; the full update with its maximum
// searches over areas densely sampled; and the idle update that moves the
// area targets (minimum-time and optimum-bearing searches).  Times are µs per
// fix and µs per optimisation.

#include "Foundation/Geo/Geodesy.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

const GeoPoint kHome = GeoPoint::FromDegrees(10, 50);

TaskBehaviour
Behaviour()
{
  TaskBehaviour b;
  b.SetDefaults();
  return b;
}

WaypointPtr
Wp(const GeoPoint &location, uint32_t id)
{
  auto wp = std::make_shared<Waypoint>(location);
  wp->id = id;
  wp->SetElevation(200);
  return wp;
}

/** Fixes along straight lines at 35 m/s, one a second, 1500 m high. */
struct Track {
  std::vector<AircraftState> fixes;

  void Add(const GeoPoint &location) {
    AircraftState s;
    s.Reset();
    s.location = location;
    s.altitude = 1500;
    s.time = 36000 + double(fixes.size());
    s.flying = true;
    s.ground_speed = 35;
    fixes.push_back(s);
  }

  void To(const GeoPoint &to) {
    const GeoPoint from = fixes.back().location;
    const double d = from.Distance(to);
    const Angle bearing = from.Bearing(to);
    const unsigned n = unsigned(std::ceil(d / 35));
    for (unsigned i = 1; i <= n; ++i)
      Add(FindLatitudeLongitudeS(from, bearing, d * i / n));
  }

  /** A thermal: 60 fixes on a circle of 150 m, drifting. */
  void Circle(const GeoPoint &centre) {
    for (unsigned i = 0; i < 60; ++i)
      Add(FindLatitudeLongitudeS(centre, Angle::Degrees(6 * i), 150 + i));
  }
};

/** 300 km: start line, four 500 m turn point cylinders, 1 km finish cylinder. */
std::unique_ptr<OrderedTask>
RacingTask(Track &track)
{
  const TaskBehaviour behaviour = Behaviour();
  auto task = std::make_unique<OrderedTask>(behaviour);
  const auto settings = task->GetOrderedTaskSettings();

  const GeoPoint tps[] = {
    FindLatitudeLongitudeS(kHome, Angle::Degrees(10), 70000),
    FindLatitudeLongitudeS(kHome, Angle::Degrees(60), 110000),
    FindLatitudeLongitudeS(kHome, Angle::Degrees(110), 100000),
    FindLatitudeLongitudeS(kHome, Angle::Degrees(160), 60000),
  };

  task->Append(StartPoint(std::make_unique<LineSectorZone>(kHome, 10000), Wp(kHome, 1),
                          behaviour, settings));
  uint32_t id = 2;
  for (const GeoPoint &p : tps)
    task->Append(ASTPoint(std::make_unique<CylinderZone>(p, 500), Wp(p, id++), behaviour));
  task->Append(FinishPoint(std::make_unique<CylinderZone>(kHome, 1000), Wp(kHome, id),
                           behaviour, settings));
  task->UpdateGeometry();

  track.Add(FindLatitudeLongitudeS(kHome, Angle::Degrees(190), 3000));
  track.To(FindLatitudeLongitudeS(kHome, Angle::Degrees(10), 3000));
  for (unsigned i = 0; i < 4; ++i) {
    const GeoPoint halfway = tps[i].Interpolate(i == 0 ? kHome : tps[i - 1], 0.5);
    track.To(halfway);
    track.Circle(halfway);
    track.To(tps[i]);
  }
  track.To(kHome);
  return task;
}

/** Start line, eight 20 km area cylinders in a ring, finish cylinder; 3 h minimum. */
std::unique_ptr<OrderedTask>
AatTask(Track &track, unsigned circles_per_area)
{
  TaskBehaviour behaviour = Behaviour();
  behaviour.task_type_default = TaskFactoryType::Aat;
  auto task = std::make_unique<OrderedTask>(behaviour);
  const auto settings = task->GetOrderedTaskSettings();

  std::vector<GeoPoint> areas;
  for (unsigned i = 0; i < 8; ++i)
    areas.push_back(FindLatitudeLongitudeS(kHome, Angle::Degrees(20 + 40 * i), 80000));

  task->Append(StartPoint(std::make_unique<LineSectorZone>(kHome, 10000), Wp(kHome, 1),
                          behaviour, settings));
  uint32_t id = 2;
  for (const GeoPoint &p : areas)
    task->Append(AATPoint(std::make_unique<CylinderZone>(p, 20000), Wp(p, id++), behaviour));
  task->Append(FinishPoint(std::make_unique<CylinderZone>(kHome, 1000), Wp(kHome, id),
                           behaviour, settings));
  task->UpdateGeometry();

  track.Add(FindLatitudeLongitudeS(kHome, Angle::Degrees(200), 3000));
  track.To(FindLatitudeLongitudeS(kHome, Angle::Degrees(20), 3000));
  for (const GeoPoint &p : areas) {
    track.To(p);
    /* wander about the area so that its samples grow into a wide hull */
    for (unsigned c = 0; c < circles_per_area; ++c) {
      const GeoPoint spot =
        FindLatitudeLongitudeS(p, Angle::Degrees(37. * c), 4000 + 1500. * c);
      track.To(spot);
      track.Circle(spot);
    }
  }
  track.To(kHome);
  return task;
}

/** One fix per iteration; the track starts over (with a reset task) at its end. */
void
RunUpdates(benchmark::State &state, OrderedTask &task, const Track &track)
{
  const GlidePolar polar(1.5);
  std::size_t i = 1;
  for (auto _ : state) {
    if (i == track.fixes.size()) {
      state.PauseTiming();
      task.Reset();
      i = 1;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(task.Update(track.fixes[i], track.fixes[i - 1], polar));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("fixes");
}

void
RacingUpdate(benchmark::State &state)
{
  Track track;
  auto task = RacingTask(track);
  RunUpdates(state, *task, track);
}

void
AatUpdate(benchmark::State &state)
{
  Track track;
  auto task = AatTask(track, 3);
  RunUpdates(state, *task, track);
}

/** Flies the track up to @p fraction of its fixes. */
void
FlyPart(OrderedTask &task, const Track &track, double fraction)
{
  const GlidePolar polar(1.5);
  const std::size_t n = std::size_t(double(track.fixes.size()) * fraction);
  for (std::size_t i = 1; i < n; ++i)
    task.Update(track.fixes[i], track.fixes[i - 1], polar);
}

void
AatFullUpdateDenseSamples(benchmark::State &state)
{
  Track track;
  auto task = AatTask(track, 6);
  FlyPart(*task, track, 0.6);
  const GeoPoint location = track.fixes[track.fixes.size() * 6 / 10].location;

  for (auto _ : state) {
    double dmax = 0, dmin = 0;
    task->ScanDistanceMaxMin(location, true, dmax, dmin);
    benchmark::DoNotOptimize(dmax);
    benchmark::DoNotOptimize(dmin);
    benchmark::DoNotOptimize(task->ScanDistanceMax());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("full updates");
}

void
AatIdleTargets(benchmark::State &state)
{
  Track track;
  auto task = AatTask(track, 1);
  FlyPart(*task, track, 0.3);
  const AircraftState &now = track.fixes[track.fixes.size() * 3 / 10 - 1];
  const GlidePolar polar(1.5);

  for (auto _ : state)
    benchmark::DoNotOptimize(task->UpdateIdle(now, polar));
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("optimisations");
}

} // namespace

BENCHMARK(RacingUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(AatUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(AatFullUpdateDenseSamples)->Unit(benchmark::kMicrosecond);
BENCHMARK(AatIdleTargets)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
