// Time of the task manager's per-fix update with a few hundred landables
// within 100 km: the ordered task (a 300 km racing task), the abort list and
// the alternates rebuilt on every fix, and the common statistics.  Printed as
// µs per fix, with the heap allocations per fix as a counter (the lists are
// rebuilt each time; once warmed up they should not allocate).

#include "Foundation/Geo/Geodesy.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Task/Factory/AbstractTaskFactory.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Ordered/OrderedTask.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/IntermediateTaskPoint.hpp"
#include "Task/Points/StartPoint.hpp"

#include "CountingAllocator.hpp"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

namespace {

const GeoPoint kHome = GeoPoint::FromDegrees(10, 50);

TaskBehaviour
Behaviour()
{
  TaskBehaviour b;
  b.SetDefaults();
  b.abort_task_mode = TaskBehaviour::AbortTaskMode::Task;
  return b;
}

/** @p landables airfields and fields at random within 100 km, elevation 100..400 m. */
void
Fill(Waypoints &db, unsigned landables, std::vector<WaypointPtr> &turnpoints)
{
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> bearing(0, 360), distance(0, 1), elevation(100, 400);
  for (unsigned i = 0; i < landables; ++i) {
    Waypoint wp(FindLatitudeLongitude(kHome, Angle::Degrees(bearing(rng)),
                                      100000 * std::sqrt(distance(rng))));
    wp.name = "L";  // appended: GCC 12 at -O3 warns of "L" + …
    wp.name += std::to_string(i);
    wp.type = i % 3 == 0 ? Waypoint::Type::Airport : Waypoint::Type::Landable;
    wp.SetElevation(elevation(rng));
    db.Append(std::move(wp));
  }

  for (unsigned i = 0; i < 4; ++i) {
    Waypoint wp(FindLatitudeLongitude(kHome, Angle::Degrees(90. * i), 40000));
    wp.name = "T";
    wp.name += std::to_string(i);
    wp.SetElevation(200);
    turnpoints.push_back(db.Append(std::move(wp)));
  }
  db.Optimise();
}

void
ManagerUpdate(benchmark::State &state)
{
  Waypoints db;
  std::vector<WaypointPtr> tps;
  Fill(db, unsigned(state.range(0)), tps);

  const TaskBehaviour behaviour = Behaviour();
  TaskManager tm(behaviour, db);
  tm.SetGlidePolar(GlidePolar(1));

  OrderedTask task(behaviour);
  AbstractTaskFactory &f = task.GetFactory();
  f.Append(*f.CreateStart(tps[0]), false);
  f.Append(*f.CreateIntermediate(tps[1]), false);
  f.Append(*f.CreateIntermediate(tps[2]), false);
  f.Append(*f.CreateFinish(tps[3]), false);
  task.UpdateGeometry();
  tm.Commit(task);

  /* a circle around home at 35 m/s, one fix a second, slowly sinking */
  std::vector<AircraftState> fixes;
  for (unsigned i = 0; i < 3600; ++i) {
    AircraftState s;
    s.Reset();
    s.location = FindLatitudeLongitude(kHome, Angle::Degrees(i * 0.1), 30000);
    s.altitude = 2000 - i * 0.3;
    s.time = 36000 + i;
    s.flying = true;
    s.ground_speed = 35;
    fixes.push_back(s);
  }

  /* warm up: the lists reach their working sizes */
  for (unsigned i = 1; i < 10; ++i)
    tm.Update(fixes[i], fixes[i - 1]);

  std::size_t i = 10;
  const unsigned long allocations_before = bench::allocations;
  for (auto _ : state) {
    if (i >= fixes.size())
      i = 1;
    benchmark::DoNotOptimize(tm.Update(fixes[i], fixes[i - 1]));
    ++i;
  }

  state.counters["allocs/fix"] =
    benchmark::Counter(double(bench::allocations - allocations_before) / double(state.iterations()));
  state.counters["alternates"] = double(tm.GetAlternates().size());
}

} // namespace

BENCHMARK(ManagerUpdate)->Arg(100)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
