#include "Fixtures.hpp"
#include "RecordingReplay/DemoReplayGlue.hpp"
#include "Task/Manager/ManagerTestUtil.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"

#include <gtest/gtest.h>

using namespace ManagerTest;

namespace {

struct TaskFixture {
  Waypoints db;
  std::vector<WaypointPtr> wps;
  TaskBehaviour behaviour = Behaviour();
  TaskManager tm{behaviour, db};
  ProtectedTaskManager ptm{tm, behaviour};
  DeviceBlackboard blackboard;

  explicit TaskFixture(unsigned points) {
    wps = Line(db, points);
    db.Optimise();
    if (points > 0)
      ptm.Commit(*MakeTask(behaviour, TaskFactoryType::Racing, wps));
  }
};

} // namespace

TEST(Demo, StartsBeyondTheStartAwayFromTheFirstLeg)
{
  TaskFixture f{3};
  DemoReplayGlue demo(f.blackboard, &f.ptm);
  const GeoPoint start = f.wps[0]->location;
  EXPECT_NEAR(demo.GetAircraft().location.Distance(start), 200, 1);
  EXPECT_NEAR(start.Bearing(demo.GetAircraft().location).Degrees(), 180, 1);

  NMEAInfo record;
  record.Reset();
  ASSERT_TRUE(demo.Update(record));
  EXPECT_DOUBLE_EQ(record.time, 1);
  EXPECT_TRUE(record.gps.replay);
  EXPECT_FALSE(record.gps.real);
  EXPECT_DOUBLE_EQ(record.gps_altitude, record.baro_altitude);
  EXPECT_LT(record.location.latitude, start.latitude);
  EXPECT_NEAR(record.location.Distance(start), 200, 60);
}

TEST(Demo, WithoutATaskItFliesFromTheAircraft)
{
  DeviceBlackboard blackboard;
  const GeoPoint here = GeoPoint::FromDegrees(7, 50);
  {
    const std::lock_guard lock{blackboard.mutex};
    auto &basic = blackboard.SetBasic();
    basic.location = here;
    basic.location_available.Update(basic.clock);
  }
  for (ProtectedTaskManager *ptm : {(ProtectedTaskManager *)nullptr}) {
    DemoReplayGlue demo(blackboard, ptm);
    EXPECT_NEAR(demo.GetAircraft().location.Distance(here), 200, 1);
    NMEAInfo record;
    record.Reset();
    for (unsigned i = 0; i < 100; ++i)
      ASSERT_TRUE(demo.Update(record));
    EXPECT_LT(record.location.Distance(here), 5000);
  }

  TaskFixture f{0};
  DemoReplayGlue demo(blackboard, &f.ptm);
  EXPECT_NEAR(demo.GetAircraft().location.Distance(here), 200, 1);
}

TEST(Demo, ANorthWindMakesItDriftSouthWhileCircling)
{
  DeviceBlackboard blackboard;
  {
    /* below the cruise ceiling */
    const std::lock_guard lock{blackboard.mutex};
    auto &basic = blackboard.SetBasic();
    basic.nav_altitude = basic.gps_altitude = 800;
    basic.gps_altitude_available.Update(basic.clock);
  }
  DemoReplayGlue demo(blackboard, nullptr);
  demo.SetMode(DemoReplayGlue::Mode::CLIMB);
  demo.SetWind(Angle::Zero(), 10);
  const GeoPoint begin = demo.GetAircraft().location;

  NMEAInfo record;
  record.Reset();
  for (unsigned i = 0; i < 120; ++i)
    ASSERT_TRUE(demo.Update(record));
  EXPECT_EQ(demo.GetMode(), DemoReplayGlue::Mode::CLIMB);

  /* 120 s at 10 m/s; the circles come back on themselves */
  const GeoVector drift(begin, record.location);
  EXPECT_NEAR(drift.distance, 1200, 250);
  EXPECT_NEAR(drift.bearing.Degrees(), 180, 15);
  EXPECT_NEAR(record.gps_altitude, 800 + 120 * 2, 1e-6);
}

TEST(Demo, StopsAtTheLastPoint)
{
  TaskFixture f{3};
  DemoReplayGlue demo(f.blackboard, &f.ptm);
  NMEAInfo record;
  record.Reset();
  unsigned steps = 0;
  while (demo.Update(record) && steps < 5000)
    ++steps;

  ASSERT_LT(steps, 5000u);
  /* 20.2 km of cruise */
  EXPECT_GT(steps, 400u);
  EXPECT_LT(record.location.Distance(f.wps[2]->location), 100);
}
