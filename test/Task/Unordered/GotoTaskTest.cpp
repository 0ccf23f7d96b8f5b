#include "Task/Unordered/GotoTask.hpp"
#include "UnorderedTestUtil.hpp"

#include <gtest/gtest.h>

using namespace UnorderedTest;

TEST(GotoTask, GotoNonLandableNeedsTheFlag)
{
  Waypoints db;
  const auto turnpoint = Add(db, Offset(kOrigin, 0, 5000), Waypoint::Type::Turnpoint, "TP");
  const auto airfield = AddAirfield(db, 90, 5000, "AF");
  const auto outlanding = AddField(db, 180, 5000, "OL");
  db.Optimise();

  struct Case {
    WaypointPtr waypoint;
    bool allow_nonlandable;
    bool accepted;
  };
  for (const Case &c : {Case{turnpoint, true, true}, Case{turnpoint, false, false},
                        Case{airfield, false, true}, Case{outlanding, false, true},
                        Case{nullptr, true, false}}) {
    TaskBehaviour b = Behaviour();
    b.goto_nonlandable = c.allow_nonlandable;
    GotoTask task(b, db);
    EXPECT_EQ(task.DoGoto(c.waypoint), c.accepted)
      << (c.waypoint ? c.waypoint->name : "null") << " " << c.allow_nonlandable;
    EXPECT_EQ(task.TaskSize(), c.accepted ? 1u : 0u);
    EXPECT_EQ(task.IsValidTaskPoint(0), c.accepted);
    EXPECT_FALSE(task.IsValidTaskPoint(1));
    EXPECT_FALSE(task.IsValidTaskPoint(-1));
  }
}

TEST(GotoTask, GotoReplacesThePointAndRestartsTheStatistics)
{
  Waypoints db;
  const auto a = AddAirfield(db, 0, 10000, "A", 400);
  const auto b = AddAirfield(db, 90, 20000, "B", 400);
  db.Optimise();

  GotoTask task(Behaviour(), db);
  ASSERT_TRUE(task.DoGoto(a));
  const GlidePolar polar = Polar(1);
  const AircraftState s = MakeState(kOrigin, 1500, 1000);
  task.Update(s, s, polar);
  EXPECT_EQ(task.GetStats().start.time, 1000);
  EXPECT_NEAR(task.GetStats().current_leg.vector_remaining.distance, 10000, 50);
  /* arrival height: elevation plus the safety height */
  EXPECT_DOUBLE_EQ(task.GetActiveTaskPoint()->GetElevation(), 700);

  ASSERT_TRUE(task.DoGoto(b));
  EXPECT_EQ(task.GetActiveTaskPoint()->GetWaypoint().id, b->id);
  EXPECT_EQ(task.GetStats().start.time, -1);
  const AircraftState s2 = MakeState(kOrigin, 1500, 1001);
  task.Update(s2, s, polar);
  EXPECT_EQ(task.GetStats().start.time, 1001);
  EXPECT_NEAR(task.GetStats().current_leg.vector_remaining.distance, 20000, 50);

  /* a change of the safety height reaches the point */
  TaskBehaviour changed = Behaviour();
  changed.safety_height_arrival = 100;
  task.SetTaskBehaviour(changed);
  EXPECT_DOUBLE_EQ(task.GetActiveTaskPoint()->GetElevation(), 500);
}

TEST(GotoTask, TakeoffGoesToANearbyLandableOrAFreePoint)
{
  Waypoints db;
  const auto airfield = AddAirfield(db, 0, 3000, "AF", 450);
  Add(db, Offset(kOrigin, 0, 1000), Waypoint::Type::Turnpoint, "TP");
  db.Optimise();

  {
    /* within 5 km of an airfield: the airfield, not the nearer turn point */
    GotoTask task(Behaviour(), db);
    ASSERT_TRUE(task.TakeoffAutogoto(kOrigin, 400.));
    EXPECT_EQ(task.GetActiveTaskPoint()->GetWaypoint().id, airfield->id);
    /* refused once there is a point */
    EXPECT_FALSE(task.TakeoffAutogoto(Offset(kOrigin, 180, 50000), 400.));
    EXPECT_EQ(task.GetActiveTaskPoint()->GetWaypoint().id, airfield->id);
  }

  {
    /* far from any landable: a free "(takeoff)" at the location */
    const GeoPoint far = Offset(kOrigin, 180, 30000);
    GotoTask task(Behaviour(), db);
    ASSERT_TRUE(task.TakeoffAutogoto(far, 321.));
    const Waypoint &wp = task.GetActiveTaskPoint()->GetWaypoint();
    EXPECT_EQ(wp.name, "(takeoff)");
    EXPECT_TRUE(wp.IsLandable());
    EXPECT_NEAR(wp.location.Distance(far), 0, 1);
    EXPECT_TRUE(wp.HasElevation());
    EXPECT_DOUBLE_EQ(wp.elevation, 321);
  }

  {
    GotoTask task(Behaviour(), db);
    EXPECT_FALSE(task.TakeoffAutogoto(GeoPoint::Invalid(), 0.));
  }
}
