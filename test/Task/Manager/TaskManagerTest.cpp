#include "ManagerTestUtil.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Unordered/GotoTask.hpp"

#include <cmath>

using namespace ManagerTest;

TEST(TaskManager, ModesNeedTheirTasks)
{
  Waypoints db;
  const auto airfield = AddAirfield(db, 0, 5000, "AF");
  const auto points = Line(db, 3);
  db.Optimise();

  TaskManager tm(Behaviour(), db);
  EXPECT_EQ(tm.GetMode(), TaskType::None);
  EXPECT_EQ(tm.GetActiveTask(), nullptr);

  /* refused modes return the mode still in force */
  EXPECT_EQ(tm.SetMode(TaskType::Ordered), TaskType::None);
  EXPECT_EQ(tm.SetMode(TaskType::Goto), TaskType::None);
  EXPECT_FALSE(tm.Resume());
  EXPECT_EQ(tm.SetMode(TaskType::Abort), TaskType::Abort);
  EXPECT_EQ(tm.GetActiveTask(), &tm.GetAbortTask());
  EXPECT_EQ(tm.SetMode(TaskType::Ordered), TaskType::Abort);
  EXPECT_FALSE(tm.Resume());
  EXPECT_EQ(tm.GetMode(), TaskType::Abort);

  ASSERT_TRUE(tm.DoGoto(airfield));
  EXPECT_EQ(tm.GetMode(), TaskType::Goto);
  EXPECT_EQ(tm.GetActiveTaskPoint()->GetWaypoint().id, airfield->id);

  EXPECT_EQ(tm.SetMode(TaskType::None), TaskType::None);
  EXPECT_TRUE(tm.Resume());
  EXPECT_EQ(tm.GetMode(), TaskType::Goto);

  /* the ordered task comes first once it has points */
  tm.Commit(*MakeTask(Behaviour(), TaskFactoryType::Racing, points));
  EXPECT_EQ(tm.GetMode(), TaskType::Ordered);
  tm.SetMode(TaskType::Goto);
  EXPECT_EQ(tm.GetMode(), TaskType::Goto);
  EXPECT_TRUE(tm.Resume());
  EXPECT_EQ(tm.GetMode(), TaskType::Ordered);
  EXPECT_EQ(&tm.GetStats(), &tm.GetOrderedTaskStats());

  tm.SetMode(TaskType::None);
  EXPECT_EQ(tm.GetStats().active_index, 0u);
  EXPECT_EQ(tm.GetActiveTaskPoint(), nullptr);
}

TEST(TaskManager, TakeoffGoesToTheAirfieldOrAFreePoint)
{
  Waypoints db;
  const auto airfield = AddAirfield(db, 0, 3000, "AF", 400);
  db.Optimise();

  {
    TaskManager tm(Behaviour(), db);
    tm.TakeoffAutotask(kOrigin, 400., db);
    EXPECT_EQ(tm.GetMode(), TaskType::Goto);
    EXPECT_EQ(tm.GetActiveTaskPoint()->GetWaypoint().id, airfield->id);
    EXPECT_EQ(db.LookupName("(takeoff)"), nullptr);
  }

  {
    const GeoPoint far = Offset(kOrigin, 180, 40000);
    TaskManager tm(Behaviour(), db);
    tm.TakeoffAutotask(far, 250., db);
    EXPECT_EQ(tm.GetMode(), TaskType::Goto);
    const WaypointPtr takeoff = db.LookupName("(takeoff)");
    ASSERT_NE(takeoff, nullptr);
    EXPECT_EQ(tm.GetActiveTaskPoint()->GetWaypoint().id, takeoff->id);
    EXPECT_DOUBLE_EQ(takeoff->elevation, 250);
  }

  {
    /* a task already flown is kept */
    TaskManager tm(Behaviour(), db);
    tm.SetMode(TaskType::Abort);
    tm.TakeoffAutotask(Offset(kOrigin, 180, 40000), 250., db);
    EXPECT_EQ(tm.GetMode(), TaskType::Abort);
    EXPECT_EQ(tm.GetGotoTask().TaskSize(), 0u);
  }
}

TEST(TaskManager, TimeRunningBackwardsResetsAllTasks)
{
  Waypoints db;
  const auto airfield = AddAirfield(db, 0, 20000, "AF");
  const auto points = Line(db, 3);
  db.Optimise();

  TaskManager tm(Behaviour(), db);
  tm.SetGlidePolar(Polar(1));
  tm.Commit(*MakeTask(Behaviour(), TaskFactoryType::Racing, points));
  ASSERT_TRUE(tm.DoGoto(airfield));
  tm.SetPevStartWindow(3600, 4200);

  const AircraftState a = MakeState(Offset(kOrigin, 90, 3000), 1500, 1000);
  tm.Update(a, a);
  EXPECT_EQ(tm.GetStats().start.time, 1000);

  const AircraftState b = MakeState(Offset(kOrigin, 90, 3100), 1500, 1001);
  tm.Update(b, a);
  EXPECT_EQ(tm.GetStats().start.time, 1000);
  EXPECT_EQ(tm.GetCommonStats().pev_start_window.open, 3600);

  /* earlier than the last fix: everything restarts from this fix */
  const AircraftState c = MakeState(Offset(kOrigin, 90, 3200), 1500, 500);
  tm.Update(c, b);
  EXPECT_EQ(tm.GetStats().start.time, 500);
  EXPECT_EQ(tm.GetCommonStats().pev_start_window.open, -1);
  /* the mode is kept */
  EXPECT_EQ(tm.GetMode(), TaskType::Goto);

  /* an unknown time is not "backwards" */
  AircraftState d = c;
  d.time = -1;
  tm.SetPevStartWindow(3600, 4200);
  tm.Update(c, d);
  EXPECT_EQ(tm.GetCommonStats().pev_start_window.open, 3600);
}

TEST(TaskManager, CommitSwitchesModes)
{
  Waypoints db;
  const auto airfield = AddAirfield(db, 0, 20000, "AF");
  const auto points = Line(db, 4);
  db.Optimise();
  const auto task = MakeTask(Behaviour(), TaskFactoryType::Racing, points);
  const OrderedTask empty(Behaviour());

  struct Case {
    TaskType before;
    bool with_points;
    TaskType after;
  };
  for (const Case &c : {Case{TaskType::None, true, TaskType::Ordered},
                        Case{TaskType::Goto, true, TaskType::Ordered},
                        Case{TaskType::Abort, true, TaskType::Ordered},
                        Case{TaskType::Ordered, false, TaskType::None},
                        Case{TaskType::Goto, false, TaskType::Goto},
                        Case{TaskType::None, false, TaskType::None}}) {
    TaskManager tm(Behaviour(), db);
    ASSERT_TRUE(tm.DoGoto(airfield));
    if (c.before == TaskType::Ordered)
      tm.Commit(*task);
    tm.SetMode(c.before);
    ASSERT_EQ(tm.GetMode(), c.before);

    tm.Commit(c.with_points ? *task : empty);
    EXPECT_EQ(tm.GetMode(), c.after) << int(c.before) << " " << c.with_points;
    EXPECT_EQ(tm.GetOrderedTaskPointCount(), c.with_points ? 4u : 0u);
    if (c.after == TaskType::Ordered) {
      EXPECT_EQ(tm.GetActiveTaskPointIndex(), 0u);
    }
    if (c.after == TaskType::None) {
      EXPECT_EQ(tm.GetActiveTask(), nullptr);
    }
  }
}

TEST(TaskManager, IncrementActiveTaskPoint)
{
  Waypoints db;
  const auto points = Line(db, 4);
  const auto other_start = Add(db, Offset(kOrigin, 270, 5000), Waypoint::Type::Turnpoint, "OS");
  db.Optimise();

  auto task = MakeTask(Behaviour(), TaskFactoryType::Racing, points);
  ASSERT_TRUE(task->GetFactory().AppendOptionalStart(other_start));

  TaskManager tm(Behaviour(), db);
  tm.IncrementActiveTaskPoint(1); /* no active task: nothing */
  tm.Commit(*task);
  ASSERT_EQ(tm.GetMode(), TaskType::Ordered);

  tm.IncrementActiveTaskPoint(2);
  EXPECT_EQ(tm.GetActiveTaskPointIndex(), 2u);
  tm.IncrementActiveTaskPoint(5); /* beyond the end: refused by the task */
  EXPECT_EQ(tm.GetActiveTaskPointIndex(), 2u);
  tm.IncrementActiveTaskPoint(-2);
  EXPECT_EQ(tm.GetActiveTaskPointIndex(), 0u);

  /* below 0 in ordered mode: the previous optional start, not a clamp */
  tm.IncrementActiveTaskPoint(-1);
  EXPECT_EQ(tm.GetActiveTaskPointIndex(), 0u);
  EXPECT_EQ(tm.GetOrderedTask().GetPoint(0)->GetWaypoint().id, other_start->id);
  ASSERT_EQ(tm.GetOrderedTask().GetOptionalStartPointCount(), 1u);
  EXPECT_EQ(tm.GetOrderedTask().GetOptionalStartPoint(0)->GetWaypoint().id, points[0]->id);
  /* and back again */
  tm.IncrementActiveTaskPoint(-1);
  EXPECT_EQ(tm.GetOrderedTask().GetPoint(0)->GetWaypoint().id, points[0]->id);

  /* in abort mode below 0 is 0 */
  tm.SetMode(TaskType::Abort);
  AddAirfield(db, 0, 3000, "A");
  AddAirfield(db, 90, 6000, "B");
  db.Optimise();
  tm.SetGlidePolar(Polar(1));
  const AircraftState s = MakeState(kOrigin, 1500, 1000);
  tm.Update(s, s);
  ASSERT_EQ(tm.GetAbortTask().TaskSize(), 2u);
  tm.IncrementActiveTaskPoint(1);
  EXPECT_EQ(tm.GetActiveTaskPointIndex(), 1u);
  tm.IncrementActiveTaskPoint(-5);
  EXPECT_EQ(tm.GetActiveTaskPointIndex(), 0u);
}

TEST(TaskManager, RiskMacCready)
{
  const double k = 1 - 1 / (0.5 * 0.5);
  const auto f = [](double x) { return 2 / (std::exp(x) + 1) - 1; };

  struct Case {
    double mc, h, gamma, expected;
  };
  for (const Case &c : {
         Case{2, 0.5, 0, 2},       /* below 0.1: the MacCready itself */
         Case{2, 0.5, 0.09, 2},
         Case{2, 0.5, 0.95, 1},    /* above 0.9: scaled by the height */
         Case{2, 1.7, 0.95, 2},    /* height clamped to 1 */
         Case{2, -0.3, 0.95, 0},   /* and to 0 */
         Case{2, 0.5, 0.5, 2 * f(0.5 * k) / f(k)},
         Case{2, 1, 0.5, 2},
         Case{2, 0, 0.5, 0},
       }) {
    EXPECT_NEAR(TaskManager::CalcRiskMC(c.mc, c.h, c.gamma), c.expected, 1e-9)
      << c.mc << " " << c.h << " " << c.gamma;
  }
  /* in between it lies below the straight scaling... */
  EXPECT_GT(TaskManager::CalcRiskMC(2, 0.5, 0.5), 1);
  EXPECT_LT(TaskManager::CalcRiskMC(2, 0.5, 0.5), 2);

  /* ... and the update uses the aircraft's height fraction and the behaviour's factor */
  Waypoints db;
  db.Optimise();
  TaskBehaviour b = Behaviour();
  b.risk_gamma = 0.95;
  TaskManager tm(b, db);
  tm.SetGlidePolar(Polar(3));
  AircraftState s = MakeState(kOrigin, 1500, 1000);
  s.working_band_fraction = 0.25;
  tm.Update(s, s);
  EXPECT_NEAR(tm.GetCommonStats().risk_mc, 0.75, 1e-9);
  EXPECT_GT(tm.GetCommonStats().V_block, 0);
  /* a lower MacCready flies slower */
  EXPECT_LT(tm.GetCommonStats().V_dolphin, tm.GetCommonStats().V_block);
}

namespace {

struct StartHeightCase {
  unsigned max_height;
  AltitudeReference reference;
  double start_elevation;
  /* altitude, time, expected time below */
  std::vector<std::array<double, 3>> fixes;
};

} // namespace

TEST(TaskManager, TimeBelowStartHeight)
{
  const std::vector<StartHeightCase> cases = {
    {1000, AltitudeReference::Msl, 0,
     {{1200, 100, -1}, {900, 101, 101}, {800, 102, 101}, {1000, 103, 101}, {1100, 104, -1},
      {950, 105, 105}}},
    /* AGL: elevation plus the arrival safety height (300) added */
    {1000, AltitudeReference::Agl, 200, {{1550, 100, -1}, {1450, 101, 101}}},
    /* no maximum height, whatever its reference */
    {0, AltitudeReference::Agl, 200, {{100, 100, -1}, {50, 101, -1}}},
  };

  for (const auto &c : cases) {
    Waypoints db;
    auto wps = Line(db, 3);
    wps[0] = Add(db, kOrigin, Waypoint::Type::Turnpoint, "S", c.start_elevation);
    db.Optimise();

    auto task = MakeTask(Behaviour(), TaskFactoryType::Racing, wps);
    OrderedTaskSettings settings = task->GetOrderedTaskSettings();
    settings.start_constraints.max_height = c.max_height;
    settings.start_constraints.max_height_ref = c.reference;
    task->SetOrderedTaskSettings(settings);

    TaskManager tm(Behaviour(), db);
    tm.SetGlidePolar(Polar(1));
    tm.Commit(*task);

    AircraftState last = MakeState(Offset(kOrigin, 90, 20000), 2000, 99);
    for (const auto &[altitude, time, expected] : c.fixes) {
      const AircraftState s = MakeState(Offset(kOrigin, 90, 20000), altitude, time);
      tm.Update(s, last);
      last = s;
      EXPECT_EQ(tm.GetCommonStats().time_under_max_start_height, expected)
        << c.max_height << " at " << altitude;
    }

    /* on the ground nothing is recorded */
    AircraftState ground = MakeState(Offset(kOrigin, 90, 20000), 100, last.time + 1);
    ground.flying = false;
    tm.Update(ground, last);
    EXPECT_EQ(tm.GetCommonStats().time_under_max_start_height, -1);
  }
}

TEST(TaskManager, AreaSpeedsAndResets)
{
  Waypoints db;
  const auto wps = Line(db, 4);
  const auto home = AddAirfield(db, 180, 10000, "HOME");
  db.Optimise();
  ASSERT_TRUE(db.SetHomeById(home->id));

  struct Case {
    unsigned min_time, margin;
  };
  for (const Case &c : {Case{0, 0}, Case{3600, 0}, Case{3000, 600}}) {
    TaskBehaviour b = Behaviour();
    b.optimise_targets_margin = c.margin;
    auto task = MakeTask(b, TaskFactoryType::Aat, wps);
    OrderedTaskSettings settings = task->GetOrderedTaskSettings();
    settings.aat_min_time = c.min_time;
    settings.start_constraints.open_time = 43200;
    settings.start_constraints.close_time = 46800;
    task->SetOrderedTaskSettings(settings);

    TaskManager tm(b, db);
    tm.SetGlidePolar(Polar(1));
    tm.Commit(*task);
    const AircraftState s = MakeState(Offset(kOrigin, 90, 5000), 1500, 40000);
    tm.Update(s, s);

    const TaskCommonStats &cs = tm.GetCommonStats();
    const TaskStats &os = tm.GetOrderedTaskStats();
    const double t = c.min_time + c.margin;
    if (t == 0) {
      EXPECT_EQ(cs.aat_speed_target, -1);
      EXPECT_EQ(cs.aat_speed_max, -1);
      EXPECT_EQ(cs.aat_speed_min, -1);
    } else {
      EXPECT_NEAR(cs.aat_speed_target, os.total.planned.distance / t, 1e-9);
      EXPECT_NEAR(cs.aat_speed_max, os.distance_max / t, 1e-9);
      EXPECT_NEAR(cs.aat_speed_min, os.distance_min / t, 1e-9);
      EXPECT_GT(cs.aat_speed_target, 0);
    }
    EXPECT_EQ(cs.aat_time_remaining, double(c.min_time));
    EXPECT_EQ(cs.ordered_start_window.open, 43200);
    EXPECT_EQ(cs.ordered_start_window.close, 46800);
    EXPECT_EQ(cs.ordered_summary.size, 4u);
    EXPECT_NEAR(cs.vector_home.distance, s.location.Distance(home->location), 100);
    EXPECT_EQ(cs.task_mode, TaskType::Ordered);
    EXPECT_TRUE(cs.active_has_next);
    EXPECT_FALSE(cs.active_has_previous);
    EXPECT_FALSE(cs.next_is_last);
    EXPECT_TRUE(cs.landable_reachable);

    /* a task of one point: the partial reset keeps home, speeds and risk MacCready */
    const double v_block = cs.V_block;
    ASSERT_GT(v_block, 0);
    tm.Commit(*MakeTask(b, TaskFactoryType::Aat, {wps[0]}));
    tm.SetPevStartWindow(50000, 51000);
    const AircraftState s2 = MakeState(Offset(kOrigin, 90, 5100), 1500, 40001);
    tm.Update(s2, s);
    EXPECT_EQ(cs.ordered_start_window.open, -1);
    EXPECT_EQ(cs.pev_start_window.open, -1);
    EXPECT_EQ(cs.aat_speed_target, -1);
    EXPECT_EQ(cs.aat_time_remaining, 0);
    EXPECT_EQ(cs.ordered_summary.size, 0u);
    EXPECT_EQ(cs.ordered_summary.p_remaining, 1);
    EXPECT_GT(cs.vector_home.distance, 0);
    EXPECT_GT(cs.V_block, 0);

    /* the full reset clears all */
    tm.Reset();
    EXPECT_EQ(cs.vector_home.distance, -1);
    EXPECT_EQ(cs.V_block, 0);
    EXPECT_EQ(cs.V_dolphin, 0);
    EXPECT_EQ(cs.risk_mc, 0);
    EXPECT_EQ(cs.height_fraction_working, 1);
    EXPECT_EQ(cs.task_mode, TaskType::None);
    EXPECT_FALSE(cs.landable_reachable);
    EXPECT_EQ(tm.GetGlidePolar().GetCruiseEfficiency(), 1);
  }
}

TEST(TaskManager, TargetOperationsNeedAValidTaskAndAnAreaPoint)
{
  Waypoints db;
  const auto wps = Line(db, 4);
  db.Optimise();

  TaskManager tm(Behaviour(), db);
  const GeoPoint moved = Offset(wps[1]->location, 90, 2000);

  /* no task */
  EXPECT_FALSE(tm.SetTarget(1, moved, true));
  EXPECT_FALSE(tm.TargetLock(1, true));
  EXPECT_FALSE(tm.GetTargetLocation(1).IsValid());

  /* an area point, but the task does not validate (no finish) */
  auto invalid = MakeTask(Behaviour(), TaskFactoryType::Aat, {wps[0], wps[1], wps[2]});
  invalid->Remove(2);
  invalid->UpdateGeometry();
  tm.Commit(*invalid);
  ASSERT_FALSE(tm.CheckOrderedTask());
  ASSERT_EQ(tm.GetOrderedTask().GetPoint(1)->GetType(), TaskPointType::Aat);
  EXPECT_FALSE(tm.SetTarget(1, moved, true));
  EXPECT_FALSE(tm.TargetLock(1, true));
  /* reading needs the area point only */
  EXPECT_TRUE(tm.GetTargetLocation(1).IsValid());

  tm.Commit(*MakeTask(Behaviour(), TaskFactoryType::Aat, wps));
  ASSERT_TRUE(tm.CheckOrderedTask());
  /* the start is no area point */
  EXPECT_FALSE(tm.SetTarget(0, moved, true));
  EXPECT_FALSE(tm.TargetLock(0, true));
  EXPECT_FALSE(tm.IsTargetLocked(0));
  EXPECT_FALSE(tm.SetTarget(9, moved, true));

  EXPECT_TRUE(tm.SetTarget(1, moved, false));
  EXPECT_NEAR(tm.GetTargetLocation(1).Distance(moved), 0, 1);
  EXPECT_TRUE(tm.TargetLock(1, true));
  EXPECT_TRUE(tm.IsTargetLocked(1));
  /* locked: moves only with the override */
  EXPECT_TRUE(tm.SetTarget(1, wps[1]->location, false));
  EXPECT_NEAR(tm.GetTargetLocation(1).Distance(moved), 0, 1);
  EXPECT_TRUE(tm.SetTarget(1, wps[1]->location, true));
  EXPECT_NEAR(tm.GetTargetLocation(1).Distance(wps[1]->location), 0, 1);

  /* range 0: the reference location whatever the radial */
  EXPECT_TRUE(tm.SetTarget(2, 0., Angle::Degrees(77)));
  EXPECT_NEAR(tm.GetTargetLocation(2).Distance(wps[2]->location), 0, 1);
  EXPECT_TRUE(tm.SetTarget(2, 1., Angle::Degrees(0)));
  EXPECT_GT(tm.GetTargetLocation(2).Distance(wps[2]->location), 100);
}

TEST(TaskManager, AutoMacCreadyFallback)
{
  Waypoints db;
  db.Optimise();

  struct Case {
    bool auto_mc;
    TaskBehaviour::AutoMcMode mode;
    double fallback;
    bool location;
    bool changed;
    double mc_after;
  };
  using M = TaskBehaviour::AutoMcMode;
  for (const Case &c : {Case{true, M::ClimbAverage, 2, true, true, 2},
                        Case{true, M::Both, 2, true, true, 2},
                        /* final-glide mode never takes the fallback */
                        Case{true, M::FinalGlide, 2, true, false, 0.5},
                        Case{false, M::ClimbAverage, 2, true, false, 0.5},
                        Case{true, M::ClimbAverage, 0, true, false, 0.5},
                        Case{true, M::ClimbAverage, 2, false, false, 0.5}}) {
    TaskBehaviour b = Behaviour();
    b.auto_mc = c.auto_mc;
    b.auto_mc_mode = c.mode;
    TaskManager tm(b, db);
    tm.SetGlidePolar(Polar(0.5));
    AircraftState s = MakeState(kOrigin, 1500, 1000);
    if (!c.location)
      s.location = GeoPoint::Invalid();
    EXPECT_EQ(tm.UpdateAutoMC(s, c.fallback), c.changed) << int(c.mode) << " " << c.fallback;
    EXPECT_DOUBLE_EQ(tm.GetGlidePolar().GetMC(), c.mc_after);
  }
}

TEST(TaskManager, SafetyPolarAndReachPolarMode)
{
  Waypoints db;
  AddAirfield(db, 0, 30000, "A");
  db.Optimise();

  TaskBehaviour b = Behaviour();
  b.safety_mc = 2.5;
  TaskManager tm(b, db);
  tm.SetGlidePolar(Polar(0.5));
  EXPECT_DOUBLE_EQ(tm.GetSafetyPolar().GetMC(), 2.5);
  EXPECT_DOUBLE_EQ(tm.GetGlidePolar().GetMC(), 0.5);

  b.safety_mc = 1;
  tm.SetTaskBehaviour(b);
  EXPECT_DOUBLE_EQ(tm.GetSafetyPolar().GetMC(), 1);

  /* the alternates are solved with the safety polar by default, else the task polar */
  const AircraftState s = MakeState(kOrigin, 1500, 1000);
  tm.Update(s, s);
  ASSERT_EQ(tm.GetAlternates().size(), 1u);
  const double v_safety = tm.GetAlternates()[0].solution.v_opt;

  b.route_planner.reach_polar_mode = RoutePlannerConfig::PolarMode::Task;
  tm.SetTaskBehaviour(b);
  tm.Update(s, s);
  ASSERT_EQ(tm.GetAlternates().size(), 1u);
  EXPECT_LT(tm.GetAlternates()[0].solution.v_opt, v_safety);
}

TEST(TaskManager, InsertMatPointBeforeTheFinish)
{
  Waypoints db;
  const auto wps = Line(db, 3);
  const auto extra = Add(db, Offset(kOrigin, 90, 15000), Waypoint::Type::Turnpoint, "X");
  db.Optimise();

  struct Case {
    TaskFactoryType type;
    bool inserted;
  };
  for (const Case &c : {Case{TaskFactoryType::Mat, true}, Case{TaskFactoryType::Racing, false}}) {
    TaskManager tm(Behaviour(), db);
    EXPECT_FALSE(tm.InsertMatPoint(extra)); /* no task */
    tm.Commit(*MakeTask(Behaviour(), c.type, wps));
    ASSERT_EQ(tm.GetOrderedTaskPointCount(), 3u);

    EXPECT_EQ(tm.InsertMatPoint(extra), c.inserted) << unsigned(c.type);
    if (c.inserted) {
      EXPECT_EQ(Ids(tm.GetOrderedTask()),
                (std::vector<unsigned>{wps[0]->id, wps[1]->id, extra->id, wps[2]->id}));
      EXPECT_EQ(AbstractTaskFactory::GetType(*tm.GetOrderedTask().GetPoint(2)),
                TaskPointFactoryType::MatCylinder);
    } else {
      EXPECT_EQ(tm.GetOrderedTaskPointCount(), 3u);
    }
  }
}

TEST(TaskManager, IdleUpdateOnlyForTheActiveTask)
{
  Waypoints db;
  const auto airfield = AddAirfield(db, 0, 20000, "AF", 200);
  db.Optimise();

  TaskManager tm(Behaviour(), db);
  tm.SetGlidePolar(Polar(1));
  const AircraftState s = MakeState(kOrigin, 1500, 1000);

  EXPECT_FALSE(tm.UpdateIdle(s));
  EXPECT_EQ(tm.GetStats().glide_required, 0);

  ASSERT_TRUE(tm.DoGoto(airfield));
  tm.Update(s, s);
  tm.UpdateIdle(s);
  /* 1500 m - (200 m + 300 m safety) over 20 km: a glide ratio of about 20 */
  EXPECT_NEAR(tm.GetStats().glide_required, 20, 1);
}
