#include "FlatTerrainTestUtil.hpp"
#include "Task/Manager/ManagerTestUtil.hpp"
#include "Task/Unordered/UnorderedTestUtil.hpp"
#include "support/ReplayHarness.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"
#include "Task/Route/ProtectedRoutePlanner.hpp"
#include "Task/Unordered/GotoTask.hpp"

#include <gtest/gtest.h>

namespace {

const GeoPoint MIDDLE = GeoPoint::FromDegrees(7.5, 46.5);

struct World {
  FlatTerrain t;
  Waypoints db;
  TaskBehaviour behaviour = UnorderedTest::Behaviour();
  TaskManager tm{behaviour, db};
  ProtectedTaskManager ptm{tm, behaviour};
  Airspaces airspaces;
  RoutePlannerGlue glue;
  ProtectedRoutePlanner planner{glue, airspaces};
  ComputerSettings settings;

  World() {
    settings.task.route_planner =
      RouteTest::Config(RoutePlannerConfig::Mode::Terrain);
    settings.task.route_planner.reach_calc_mode =
      RoutePlannerConfig::ReachMode::Straight;
    settings.polar.glide_polar_task = GlidePolar(1);
  }

  bool HasTakeoffPoint() const {
    return db.LookupName(GotoTask::kTakeoffName) != nullptr;
  }
};

} // namespace

TEST(GlideComputer, TerrainHeightAndAirStart)
{
  struct Case {
    const char *name;
    double altitude;
    bool ground_roll;
    bool takeoff_task;
  };
  static constexpr Case cases[] = {
    {"ground launch", 200, true, true},
    {"air start 800 m above terrain", 1000, false, false},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.db.Optimise();
    ReplayRig rig(w.settings, &w.db, &w.t.terrain, &w.ptm, &w.planner);

    SyntheticFlight flight(MIDDLE, c.altitude, 36000);
    if (c.ground_roll)
      flight.Stand(20).GroundRoll(15, 25);
    else
      /* slow, but high above the terrain: moving all the same */
      flight.Move(15, 2, 0);
    for (const auto &r : flight.records)
      rig.Feed(r);

    ASSERT_TRUE(rig.Calculated().flight.flying);
    EXPECT_TRUE(rig.Calculated().terrain_valid);
    EXPECT_DOUBLE_EQ(rig.Calculated().terrain_altitude, 200);
    ASSERT_TRUE(rig.Calculated().altitude_agl_valid);
    EXPECT_NEAR(rig.Calculated().altitude_agl, c.altitude - 200, 1e-6);
    EXPECT_EQ(w.HasTakeoffPoint(), c.takeoff_task);

    /* the reach gives the terrain base of the working band */
    EXPECT_TRUE(rig.Calculated().terrain_base_valid);
    EXPECT_NEAR(rig.Calculated().terrain_base, 200, 1);
    EXPECT_NEAR(rig.Calculated().working_band_floor,
                w.settings.task.safety_height_arrival + rig.Calculated().terrain_base, 1e-6);

    /* the same values on the blackboard, for the map */
    const std::lock_guard lock{rig.blackboard.mutex};
    const DerivedInfo &shown = rig.blackboard.Calculated();
    EXPECT_TRUE(shown.terrain_valid);
    EXPECT_DOUBLE_EQ(shown.terrain_altitude, 200);
    EXPECT_DOUBLE_EQ(shown.terrain_base, rig.Calculated().terrain_base);
    EXPECT_DOUBLE_EQ(shown.working_band_floor, rig.Calculated().working_band_floor);
  }
}

TEST(GlideComputer, RoutePlannedAtMost200kmAheadAndAgainOnANewTarget)
{
  World w;
  const auto north = UnorderedTest::Add(w.db, GeoVector(350000, Angle::Zero()).EndPoint(MIDDLE),
                                        Waypoint::Type::Airport, "North");
  const auto east = UnorderedTest::Add(w.db, GeoVector(350000, Angle::Degrees(90)).EndPoint(MIDDLE),
                                       Waypoint::Type::Airport, "East");
  const auto south = UnorderedTest::Add(w.db, GeoVector(350000, Angle::Degrees(180)).EndPoint(MIDDLE),
                                        Waypoint::Type::Airport, "South");
  w.db.Optimise();
  w.ptm.Commit(*ManagerTest::MakeTask(w.behaviour, TaskFactoryType::Racing,
                                      {north, east, south}));

  ReplayRig rig(w.settings, &w.db, &w.t.terrain, &w.ptm, &w.planner);
  /* the last solve is at the last of these fixes */
  SyntheticFlight flight(MIDDLE, 2000, 36000);
  flight.Move(12, 30, 0);
  for (const auto &r : flight.records)
    rig.Feed(r);

  const auto farthest = [&rig]() {
    const DerivedInfo &info = rig.Calculated();
    double best = 0;
    Angle bearing = Angle::Zero();
    for (unsigned i = 0; i < info.planned_route_size; ++i) {
      const double d = rig.Basic().location.Distance(info.planned_route[i]);
      if (d > best) {
        best = d;
        bearing = rig.Basic().location.Bearing(info.planned_route[i]);
      }
    }
    return std::make_pair(best, bearing);
  };

  ASSERT_GT(rig.Calculated().planned_route_size, 0u);
  auto [distance, bearing] = farthest();
  EXPECT_NEAR(distance, 200000, 2000);
  EXPECT_NEAR(bearing.AsDelta().Degrees(), 0, 2);

  /* the next task point: solved at the next fix, not 5 s later */
  w.ptm.IncrementActiveTaskPoint(1);
  flight.records.clear();
  flight.Move(1, 30, 0);
  rig.Feed(flight.records.front());
  std::tie(distance, bearing) = farthest();
  EXPECT_NEAR(distance, 200000, 2000);
  EXPECT_NEAR(bearing.Degrees(), 90, 2);
}
