#include "MovingMap/WaypointRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/MapSettings.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "TaskGlide/TaskBehaviour.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const GeoPoint kCenter = GeoPoint::FromDegrees(8, 47);

WindowProjection
View(double map_scale)
{
  WindowProjection p;
  p.SetScreenSize({800, 480});
  p.SetScreenOrigin({400, 240});
  p.SetGeoLocation(kCenter);
  /* the map scale: metres of an eighth of the smaller side */
  p.SetScale(60. / map_scale);
  p.UpdateScreenBounds();
  return p;
}

WaypointPtr
Add(Waypoints &db, double bearing, double distance, Waypoint::Type type,
    const std::string &name, double elevation = 0)
{
  Waypoint w(FindLatitudeLongitude(kCenter, Angle::Degrees(bearing),
                                   distance));
  w.type = type;
  w.name = name;
  w.SetElevation(elevation);
  return db.Append(std::move(w));
}

} // namespace

TEST(VisibleWaypoints, CapacityAndScreen)
{
  /* 1100 turn points on a 1 km grid: all on the screen at 10 km scale
     would be too many */
  Waypoints db;
  for (int i = 0; i < 1100; ++i) {
    Waypoint w(FindLatitudeLongitude(
      FindLatitudeLongitude(kCenter, Angle::Degrees(0), (i / 40 - 14) * 800.),
      Angle::Degrees(90), (i % 40 - 20) * 1000.));
    w.name = std::to_string(i);
    db.Append(std::move(w));
  }
  db.Optimise();

  const auto view = View(5000);
  VisibleWaypoints visible;
  visible.AddInRange(view, db);
  EXPECT_EQ(visible.size(), VisibleWaypoints::MAX);
  for (const auto &v : visible) {
    EXPECT_GE(v.point.x, 0);
    EXPECT_LT(v.point.x, 800);
    EXPECT_GE(v.point.y, 0);
    EXPECT_LT(v.point.y, 480);
  }

  /* full: the 1025th is not taken, not even as a task point */
  EXPECT_FALSE(visible.Add(view, db.GetNearest(kCenter, 1e6), true));
}

/* Above their kind's scale only task points are shown. */
TEST(VisibleWaypoints, ScaleLimitsByKind)
{
  Waypoints db;
  const auto airport = Add(db, 0, 3000, Waypoint::Type::Airport, "A");
  const auto field = Add(db, 90, 3000, Waypoint::Type::Landable, "F");
  const auto turnpoint = Add(db, 180, 3000, Waypoint::Type::Turnpoint, "T");
  const auto mast = Add(db, 270, 3000, Waypoint::Type::TransmitterMast, "M");
  const auto task_point = Add(db, 45, 3000, Waypoint::Type::Turnpoint, "K");
  db.Optimise();

  auto names = [](const VisibleWaypoints &v) {
    std::string s;
    for (const auto &w : v)
      s += w.waypoint->name + (w.in_task ? "*" : "");
    return s;
  };

  VisibleWaypoints visible;
  const auto far = View(12000);
  visible.Add(far, task_point, true);
  visible.AddInRange(far, db);
  std::string s = names(visible);
  std::sort(s.begin(), s.end());
  EXPECT_EQ(s, "*AFK");

  visible.Clear();
  const auto middle = View(8000);
  visible.AddInRange(middle, db);
  s = names(visible);
  std::sort(s.begin(), s.end());
  EXPECT_EQ(s, "AFKT");

  visible.Clear();
  const auto near = View(4000);
  visible.AddInRange(near, db);
  EXPECT_EQ(visible.size(), 5u);
  (void)airport; (void)field; (void)turnpoint; (void)mast;
}

/* A task point also found by the range query is held once, as in task
   (so its task icon is not drawn over). */
TEST(VisibleWaypoints, TaskPointHeldOnce)
{
  Waypoints db;
  const auto a = Add(db, 0, 2000, Waypoint::Type::Turnpoint, "A");
  Add(db, 90, 2000, Waypoint::Type::Turnpoint, "B");
  db.Optimise();

  const auto view = View(2000);
  VisibleWaypoints visible;
  EXPECT_TRUE(visible.Add(view, a, true));
  /* start and finish on one waypoint: still once */
  EXPECT_FALSE(visible.Add(view, a, true));
  visible.AddInRange(view, db);
  ASSERT_EQ(visible.size(), 2u);
  EXPECT_EQ(visible[0].waypoint, a);
  EXPECT_TRUE(visible[0].in_task);
  EXPECT_FALSE(visible[1].in_task);
}

namespace {

struct ReachFixture {
  Waypoints db;
  MoreData basic;
  DerivedInfo calculated;
  PolarSettings polar;
  TaskBehaviour behaviour;

  ReachFixture(double mc) {
    basic.Reset();
    basic.location = kCenter;
    basic.location_available.Update(1);
    basic.nav_altitude = 1000;
    basic.gps_altitude_available.Update(1);
    calculated.Reset();
    polar.glide_polar_task = GlidePolar(mc);
    behaviour.SetDefaults();
    behaviour.safety_height_arrival = 0;
  }
};

} // namespace

/* Without a route planner: a straight MacCready glide; what fails it but
   is reached at MacCready 0 is marginal. */
TEST(VisibleWaypoints, StraightGlideReach)
{
  ReachFixture f(4);
  Add(f.db, 0, 5000, Waypoint::Type::Airport, "near");
  Add(f.db, 0, 32000, Waypoint::Type::Landable, "marginal");
  Add(f.db, 90, 60000, Waypoint::Type::Airport, "far");
  Add(f.db, 270, 5000, Waypoint::Type::Turnpoint, "tp");
  Waypoint no_elevation(FindLatitudeLongitude(kCenter, Angle::Degrees(45),
                                              5000));
  no_elevation.type = Waypoint::Type::Airport;
  no_elevation.name = "noelev";
  f.db.Append(std::move(no_elevation));
  f.db.Optimise();

  const auto view = View(10000);
  VisibleWaypoints visible;
  visible.AddInRange(view, f.db);
  ASSERT_EQ(visible.size(), 5u);
  visible.CalculateReach(f.basic, f.calculated, f.polar, f.behaviour, nullptr);

  for (const auto &v : visible) {
    const std::string &name = v.waypoint->name;
    if (name == "near") {
      EXPECT_EQ(v.state, WaypointReachability::REACHABLE);
      EXPECT_GT(v.reach.straight, 500);
      EXPECT_LT(v.reach.straight, 1000);
    } else if (name == "marginal") {
      EXPECT_EQ(v.state, WaypointReachability::MARGINAL);
      EXPECT_LT(v.reach.straight, 0);
    } else if (name == "far") {
      EXPECT_EQ(v.state, WaypointReachability::UNREACHABLE);
    } else {
      /* no result for a turn point or without elevation */
      EXPECT_EQ(v.state, WaypointReachability::NONE) << name;
    }
  }

  /* without an altitude nothing is computed */
  f.basic.gps_altitude_available.Clear();
  VisibleWaypoints again;
  again.AddInRange(view, f.db);
  again.CalculateReach(f.basic, f.calculated, f.polar, f.behaviour, nullptr);
  for (const auto &v : again)
    EXPECT_EQ(v.state, WaypointReachability::NONE);
}

TEST(WaypointLabelPlacement, StyleAndPosition)
{
  WaypointRendererSettings s;
  s.SetDefaults();
  s.landable_render_mode = 5;
  s.landable_style = 0;
  s.vector_landable_rendering = false;

  auto make = [](Waypoint::Type type, bool watched) {
    Waypoint w(kCenter);
    w.type = type;
    w.flags.watched = watched;
    return std::make_shared<const Waypoint>(w);
  };
  using namespace WaypointLabelStyle;

  VisibleWaypoint v;
  v.point = {100, 50};
  v.waypoint = make(Waypoint::Type::Airport, false);
  v.state = WaypointReachability::REACHABLE;
  EXPECT_EQ(WaypointLabelStyleFor(s, v), 5 | KEEP_INSIDE | BOLD);
  EXPECT_EQ(WaypointLabelPosition(s, v), (PixelPoint{110, 50}));

  /* unreachable landable in the task: the task style */
  v.state = WaypointReachability::UNREACHABLE;
  v.in_task = true;
  EXPECT_EQ(WaypointLabelStyleFor(s, v), 3 | BOLD);
  EXPECT_EQ(WaypointLabelPosition(s, v), (PixelPoint{105, 50}));

  v.in_task = false;
  v.waypoint = make(Waypoint::Type::Turnpoint, true);
  EXPECT_EQ(WaypointLabelStyleFor(s, v), 2 | KEEP_INSIDE);
  v.waypoint = make(Waypoint::Type::Turnpoint, false);
  EXPECT_EQ(WaypointLabelStyleFor(s, v), 0);

  /* vector landables: always the wide offset */
  s.vector_landable_rendering = true;
  EXPECT_EQ(WaypointLabelPosition(s, v), (PixelPoint{110, 50}));
}
