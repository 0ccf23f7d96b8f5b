#include "Task/Route/AbortIntersectionTest.hpp"
#include "Task/Route/RoutePoint.hpp"
#include "Task/Unordered/AlternateTask.hpp"
#include "UnorderedTestUtil.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

using namespace UnorderedTest;

namespace {

std::vector<std::string>
Names(const AbortTask &task)
{
  std::vector<std::string> names;
  for (const auto &p : task.GetPoints())
    names.push_back(p.point.GetWaypoint().name);
  return names;
}

std::vector<std::string>
AlternateNames(const AlternateTask &task)
{
  std::vector<std::string> names;
  for (const auto &a : task.GetAlternates())
    names.push_back(a.waypoint->name);
  return names;
}

/** One fix at @p location; the destination is the aircraft unless given. */
void
Fly(AlternateTask &task, const GeoPoint &location, double altitude, const GlidePolar &polar,
    double time = 36000, GeoPoint destination = GeoPoint::Invalid())
{
  const AircraftState s = MakeState(location, altitude, time);
  task.SetDestination(destination.IsValid() ? destination : location);
  task.Update(s, s, polar);
}

struct FakeIntersectionTest final : AbortIntersectionTest {
  std::function<bool(const AGeoPoint &)> blocked;
  std::vector<AGeoPoint> asked;

  bool Intersects(const AGeoPoint &destination) override {
    asked.push_back(destination);
    return blocked(destination);
  }
};

} // namespace

TEST(AbortTask, InvalidPolarGivesEmptyLists)
{
  Waypoints db;
  AddAirfield(db, 0, 5000, "A");
  AddField(db, 90, 5000, "B");
  db.Optimise();

  AlternateTask task(Behaviour(), db);
  Fly(task, kOrigin, 2000, Polar(1));
  ASSERT_EQ(task.TaskSize(), 2u);
  ASSERT_EQ(task.GetAlternates().size(), 2u);

  Fly(task, kOrigin, 2000, GlidePolar::Invalid(), 36001);
  EXPECT_EQ(task.TaskSize(), 0u);
  EXPECT_TRUE(task.GetAlternates().empty());
  EXPECT_FALSE(task.HasReachableLandable());
  EXPECT_EQ(task.GetActiveTaskPoint(), nullptr);
}

TEST(AbortTask, SearchRangeFollowsAltitudeWithinLimits)
{
  const GlidePolar polar = Polar(0);
  const double ld = polar.GetBestLD();
  ASSERT_GT(ld, 34);
  ASSERT_LT(ld, 99);

  struct Case {
    double altitude;
    double range;
  };
  for (const Case &c : {Case{500, 50000}, Case{0, 50000}, Case{3000, 100000},
                        Case{10000, 100000}, Case{2000, 2000 * ld}}) {
    AircraftState s = MakeState(kOrigin, c.altitude);
    EXPECT_NEAR(AbortTask::GetAbortRange(s, polar), c.range, 1e-6) << c.altitude;
  }

  /* landables just inside and just outside 50 km at 500 m: only the
     inside one is searched (reachable with climbs at MacCready 1) */
  Waypoints db;
  AddAirfield(db, 0, 49000, "IN");
  AddAirfield(db, 180, 51500, "OUT");
  db.Optimise();

  AlternateTask task(Behaviour(), db);
  Fly(task, kOrigin, 500, Polar(1));
  EXPECT_EQ(Names(task), std::vector<std::string>{"IN"});
  EXPECT_FALSE(task.HasReachableLandable());
}

TEST(AbortTask, PassesOrderAirfieldsFirstThenLandablesThenTheRest)
{
  Waypoints db;
  /* the outlanding field has the higher arrival, the airfield still comes first */
  AddField(db, 90, 8000, "FIELD_LOW", 0);
  AddAirfield(db, 270, 8000, "AIRFIELD_HIGH", 600);
  AddAirfield(db, 0, 4000, "AIRFIELD_NEAR", 0);
  /* needs a climb: only the last pass */
  AddAirfield(db, 180, 45000, "FAR", 0);
  /* no elevation: never solved, never listed */
  Add(db, Offset(kOrigin, 45, 3000), Waypoint::Type::Airport, "NO_ELEVATION", 0, false);
  /* not landable */
  Add(db, Offset(kOrigin, 135, 3000), Waypoint::Type::Turnpoint, "TP");
  db.Optimise();

  AlternateTask task(Behaviour(), db);
  Fly(task, kOrigin, 1300, Polar(1));

  EXPECT_EQ(Names(task), (std::vector<std::string>{"AIRFIELD_NEAR", "AIRFIELD_HIGH",
                                                     "FIELD_LOW", "FAR"}));
  EXPECT_TRUE(task.HasReachableLandable());

  const auto &points = task.GetPoints();
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_TRUE(points[i].solution.IsFinalGlide()) << i;
  EXPECT_FALSE(points[3].solution.IsFinalGlide());
  EXPECT_TRUE(points[3].solution.IsOk());

  /* every landable listed once among the alternates, although the
     alternates are rebuilt after each pass */
  const auto alternates = AlternateNames(task);
  EXPECT_EQ(alternates.size(), 4u);
  EXPECT_EQ(std::set<std::string>(alternates.begin(), alternates.end()).size(), 4u);
}

TEST(AbortTask, FinalGlideRowsSortByArrivalAndTheRestByTime)
{
  Waypoints db;
  AddAirfield(db, 0, 10000, "A10");
  AddAirfield(db, 90, 5000, "A5");
  AddAirfield(db, 180, 15000, "A15");
  AddField(db, 0, 47000, "F47");
  AddField(db, 270, 40000, "F40");
  db.Optimise();

  AlternateTask task(Behaviour(), db);
  Fly(task, kOrigin, 1200, Polar(2));
  EXPECT_EQ(Names(task), (std::vector<std::string>{"A5", "A10", "A15", "F40", "F47"}));
}

TEST(AbortTask, IntersectionTestScreensFinalGlideOnly)
{
  Waypoints db;
  const auto blocked = AddAirfield(db, 0, 5000, "BLOCKED", 200);
  AddAirfield(db, 90, 9000, "OPEN");
  db.Optimise();

  FakeIntersectionTest test;
  test.blocked = [&](const AGeoPoint &p) { return p.Distance(blocked->location) < 1; };

  AlternateTask task(Behaviour(), db);
  task.SetIntersectionTest(&test);
  Fly(task, kOrigin, 1500, Polar(1));

  /* the blocked one drops out of the final-glide passes but stays reachable in the last */
  EXPECT_EQ(Names(task), (std::vector<std::string>{"OPEN", "BLOCKED"}));
  EXPECT_TRUE(task.HasReachableLandable());

  /* asked with the arrival altitude: elevation plus the safety height */
  const auto it = std::find_if(test.asked.begin(), test.asked.end(), [&](const AGeoPoint &p) {
    return p.Distance(blocked->location) < 1;
  });
  ASSERT_NE(it, test.asked.end());
  EXPECT_DOUBLE_EQ(it->altitude, 200 + Behaviour().safety_height_arrival);

  /* all blocked: nothing counts as reachable in final glide */
  test.blocked = [](const AGeoPoint &) { return true; };
  Fly(task, kOrigin, 1500, Polar(1), 36001);
  EXPECT_EQ(task.TaskSize(), 2u);
  EXPECT_FALSE(task.HasReachableLandable());
}

TEST(AbortTask, ManyCandidatesNoneLost)
{
  /* 200 landables in range, more than the reserved room: the ten nearest
     (highest arrival on flat ground) are listed whatever the search order */
  Waypoints db;
  std::vector<std::pair<double, std::string>> by_distance;
  for (unsigned i = 0; i < 200; ++i) {
    /* a spiral: distances 2 km to 41.8 km, bearings spread around */
    const double distance = 41800 - 200. * i;
    const double bearing = (i * 137) % 360;
    const std::string name = "L" + std::to_string(i);
    AddField(db, bearing, distance, name);
    by_distance.emplace_back(distance, name);
  }
  db.Optimise();
  std::sort(by_distance.begin(), by_distance.end());

  AlternateTask task(Behaviour(), db);
  Fly(task, kOrigin, 2500, Polar(0));

  std::vector<std::string> expected;
  for (unsigned i = 0; i < AbortTask::kMaxPoints; ++i)
    expected.push_back(by_distance[i].second);
  EXPECT_EQ(Names(task), expected);
  EXPECT_EQ(task.GetAlternates().size(), AbortTask::kMaxPoints);
}

TEST(AbortTask, ActiveLandableKeptByIdAcrossFixes)
{
  Waypoints db;
  AddAirfield(db, 0, 5000, "N");
  AddAirfield(db, 90, 10000, "E");
  AddAirfield(db, 180, 15000, "S");
  db.Optimise();

  AlternateTask task(Behaviour(), db);
  task.SetTaskActive(true);
  const GlidePolar polar = Polar(1);

  Fly(task, kOrigin, 1500, polar, 1000);
  ASSERT_EQ(Names(task), (std::vector<std::string>{"N", "E", "S"}));
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 0u);

  task.SetActiveTaskPoint(2);
  EXPECT_EQ(task.GetActiveTaskPoint()->GetWaypoint().name, "S");
  EXPECT_EQ(task.GetStats().start.time, -1);
  /* out of range and the same index change nothing */
  task.SetActiveTaskPoint(3);
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 2u);

  /* flying south: S moves up the list and stays active */
  const GeoPoint south = Offset(kOrigin, 180, 12000);
  Fly(task, south, 1500, polar, 1001);
  EXPECT_EQ(task.GetPoints()[0].point.GetWaypoint().name, "S");
  EXPECT_EQ(task.GetActiveTaskPoint()->GetWaypoint().name, "S");
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 0u);
  EXPECT_TRUE(task.IsValidTaskPoint(2));
  EXPECT_FALSE(task.IsValidTaskPoint(3));

  /* an inactive abort task does not remember: the first one is active */
  task.SetTaskActive(false);
  task.SetActiveTaskPoint(1);
  Fly(task, south, 1500, polar, 1002);
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 0u);
}

TEST(AlternateTask, OrderedByDetourWithinAPass)
{
  Waypoints db;
  /* destination 40 km north; landables on the way, beside it and behind */
  AddAirfield(db, 0, 15000, "ON_THE_WAY");
  AddAirfield(db, 90, 8000, "ASIDE");
  AddAirfield(db, 180, 6000, "BEHIND");
  db.Optimise();

  AlternateTask task(Behaviour(), db);
  Fly(task, kOrigin, 2000, Polar(1), 36000, Offset(kOrigin, 0, 40000));
  /* the abort list sorts by arrival, the alternates by detour */
  EXPECT_EQ(Names(task), (std::vector<std::string>{"BEHIND", "ASIDE", "ON_THE_WAY"}));
  EXPECT_EQ(AlternateNames(task), (std::vector<std::string>{"ON_THE_WAY", "ASIDE", "BEHIND"}));

  /* without a destination there are no alternates */
  task.Reset();
  const AircraftState s = MakeState(kOrigin, 2000, 36001);
  task.Update(s, s, Polar(1));
  EXPECT_EQ(task.TaskSize(), 3u);
  EXPECT_TRUE(task.GetAlternates().empty());
}
