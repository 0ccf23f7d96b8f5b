#include "Foundation/OS/NullOperationEnvironment.hpp"
#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "ManagerTestUtil.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Points/DoubleDistance.hpp"

#include <set>

using namespace ManagerTest;

TEST(TaskManager, GlideOverARealWaypointFile)
{
  Waypoints db;
  NullOperationEnvironment env;
  ReadWaypointFile(ZEPLOR_SHARED_DATA_DIR "/waypoints/cu20.cup", db,
                   WaypointFactory(Waypoint::Origin::Primary), env);
  db.Optimise();
  ASSERT_GT(db.size(), 1000u);

  /* a task in the Venetian plain, where landables are dense; the detours are
     measured to its active point */
  const WaypointPtr start = db.GetNearest(GeoPoint::FromDegrees(11.975, 45.559), 5000);
  const WaypointPtr finish = db.GetNearest(GeoPoint::FromDegrees(12.057, 45.748), 5000);
  ASSERT_NE(start, nullptr);
  ASSERT_NE(finish, nullptr);

  TaskBehaviour behaviour = Behaviour();
  behaviour.abort_task_mode = TaskBehaviour::AbortTaskMode::Task;
  TaskManager tm(behaviour, db);
  ProtectedTaskManager ptm(tm, behaviour);
  ptm.SetGlidePolar(Polar(1));
  ptm.Commit(*MakeTask(behaviour, TaskFactoryType::Racing, {start, finish}));
  ptm.IncrementActiveTaskPoint(1);
  ptm.SetRoutePlanner(nullptr);

  /* glide north-east from 1500 m at a glide ratio of 30 */
  const GeoPoint origin = GeoPoint::FromDegrees(11.7, 45.3);
  AircraftState last = MakeState(origin, 1500, 36000);
  unsigned fixes_with_landables = 0, full_lists = 0, fixes_in_final_glide = 0;
  std::set<unsigned> seen;

  for (unsigned i = 0; i < 80; ++i) {
    const double travelled = 300. * i;
    AircraftState s = MakeState(Offset(origin, 45, travelled), 1500 - travelled / 30,
                                36000 + 10 * i);
    ProtectedTaskManager::ExclusiveLease lease(ptm);
    lease->Update(s, last);
    last = s;

    const AlternateTask &abort = lease->GetAbortTask();
    const auto &rows = abort.GetPoints();
    ASSERT_LE(rows.size(), 10u);
    if (rows.empty())
      continue;
    ++fixes_with_landables;
    if (rows.size() == 10)
      ++full_lists;

    /* airfields in final glide first, each group by arrival */
    unsigned airfields = 0;
    while (airfields < rows.size() && rows[airfields].point.GetWaypoint().IsAirport() &&
           rows[airfields].solution.IsFinalGlide())
      ++airfields;
    unsigned final_glide = airfields;
    while (final_glide < rows.size() && rows[final_glide].solution.IsFinalGlide())
      ++final_glide;
    for (unsigned j = airfields; j < rows.size(); ++j) {
      const auto &r = rows[j];
      EXPECT_FALSE(r.point.GetWaypoint().IsAirport() && j < final_glide) << j;
    }
    for (unsigned j = final_glide; j < rows.size(); ++j)
      EXPECT_FALSE(rows[j].solution.IsFinalGlide());
    for (unsigned j = 1; j < airfields; ++j)
      EXPECT_GE(rows[j - 1].solution.altitude_difference, rows[j].solution.altitude_difference);
    for (unsigned j = airfields + 1; j < final_glide; ++j)
      EXPECT_GE(rows[j - 1].solution.altitude_difference, rows[j].solution.altitude_difference);
    EXPECT_EQ(lease->GetCommonStats().landable_reachable, final_glide > 0);
    if (final_glide > 0)
      ++fixes_in_final_glide;

    /* the alternates: the same landables, the airfields first, by detour to the finish */
    const AlternateList &alternates = lease->GetAlternates();
    ASSERT_EQ(alternates.size(), rows.size());
    std::set<unsigned> ids;
    for (const auto &a : alternates)
      ids.insert(a.waypoint->id);
    EXPECT_EQ(ids.size(), alternates.size());
    /* the finish's remaining location (on its zone) */
    const GeoPoint destination = abort.GetDestination();
    ASSERT_TRUE(destination.IsValid());
    EXPECT_LT(destination.Distance(finish->location), 3001);
    const double direct = s.location.EllipsoidDistance(destination);
    for (unsigned j = 0; j < airfields; ++j) {
      EXPECT_TRUE(alternates[j].waypoint->IsAirport());
      if (j > 0) {
        const double before = direct - DoubleDistance(s.location,
                                                      alternates[j - 1].waypoint->location,
                                                      destination);
        const double now =
          direct - DoubleDistance(s.location, alternates[j].waypoint->location, destination);
        EXPECT_GE(before, now) << i << " " << j;
      }
    }
    seen.insert(ids.begin(), ids.end());
  }

  EXPECT_EQ(fixes_with_landables, 80u);
  EXPECT_EQ(full_lists, 80u);
  EXPECT_GT(fixes_in_final_glide, 40u);
  EXPECT_GT(seen.size(), 15u);
}
