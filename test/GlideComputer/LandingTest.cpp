#include "Task/Manager/ManagerTestUtil.hpp"
#include "support/ReplayHarness.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/ObservationZones/LineSectorZone.hpp"
#include "Task/Points/FinishPoint.hpp"
#include "Task/Points/StartPoint.hpp"

#include <gtest/gtest.h>

TEST(GlideComputer, LandingAfterAFinishedTaskKeepsTheFinishValues)
{
  Waypoints db;
  const GeoPoint a = UnorderedTest::kOrigin;
  const GeoPoint b = GeoVector(10000, Angle::Zero()).EndPoint(a);
  const auto start_wp = UnorderedTest::Add(db, a, Waypoint::Type::Turnpoint, "A");
  const auto finish_wp = UnorderedTest::Add(db, b, Waypoint::Type::Airport, "B");
  db.Optimise();

  TaskBehaviour behaviour = UnorderedTest::Behaviour();
  TaskManager tm{behaviour, db};
  ProtectedTaskManager ptm{tm, behaviour};

  {
    OrderedTask task(behaviour);
    const OrderedTaskSettings settings = behaviour.ordered_defaults;
    task.SetOrderedTaskSettings(settings);
    ASSERT_TRUE(task.Append(StartPoint(std::make_unique<LineSectorZone>(a, 10000),
                                       start_wp, behaviour, settings)));
    ASSERT_TRUE(task.Append(FinishPoint(std::make_unique<CylinderZone>(b, 3000),
                                        finish_wp, behaviour, settings)));
    task.UpdateGeometry();
    ptm.Commit(task);
  }

  ComputerSettings settings;
  settings.polar.glide_polar_task = GlidePolar::Invalid();
  ReplayRig rig(settings, &db, nullptr, &ptm, nullptr);

  /* take-off 3 km south of the start line, north through it into the
     finish cylinder, on to a landing */
  SyntheticFlight flight(GeoVector(3000, Angle::Degrees(180)).EndPoint(a), 200, 36000);
  flight.Stand(20).GroundRoll(15, 25).AeroTow(20, 30, 10);
  flight.Move(600, 30, 0);

  double finished_at = -1;
  double finish_working_band_ceiling = -1;
  for (const auto &r : flight.records) {
    rig.Feed(r);
    if (finished_at < 0 &&
        rig.computer.GetTaskGlue().GetTaskInfo().ordered_task_stats.task_finished) {
      finished_at = r.time;
      finish_working_band_ceiling = rig.Calculated().working_band_ceiling;
    }
  }
  ASSERT_GT(finished_at, 0);
  ASSERT_TRUE(rig.Calculated().flight.flying);

  flight.records.clear();
  flight.Move(100, 20, -2).Landing(10, 60);
  double landed_at = -1;
  for (const auto &r : flight.records) {
    rig.Feed(r);
    if (!rig.Calculated().flight.flying) {
      landed_at = r.time;
      break;
    }
  }
  ASSERT_GT(landed_at, finished_at);

  /* the finish's values with the landing's flight state */
  const FlyingState &f = rig.Calculated().flight;
  EXPECT_FALSE(f.flying);
  EXPECT_GT(f.landing_time, finished_at);
  EXPECT_TRUE(f.landing_location.IsValid());
  EXPECT_DOUBLE_EQ(rig.Calculated().working_band_ceiling, finish_working_band_ceiling);
  EXPECT_GT(finish_working_band_ceiling, rig.Basic().nav_altitude + 100);
  EXPECT_TRUE(rig.computer.GetTaskGlue().GetTaskInfo().ordered_task_stats.task_finished);
}
