#include "Geodata/GeodataHooks.hpp"
#include "ManagerTestUtil.hpp"
#include "Task/Advance/TaskAdvance.hpp"
#include "Task/File/TaskXml.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskCommands.hpp"
#include "Task/ObservationZones/CylinderZone.hpp"
#include "Task/Points/AATPoint.hpp"
#include "Task/Points/ASTPoint.hpp"
#include "Task/Route/RoutePoint.hpp"
#include "Task/Unordered/GotoTask.hpp"
#include "support/TempDir.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <chrono>
#include <future>
#include <thread>

using namespace ManagerTest;
using namespace std::chrono_literals;

namespace {

struct Fixture {
  Waypoints db;
  std::vector<WaypointPtr> wps;
  TaskBehaviour behaviour = Behaviour();
  TaskManager tm{behaviour, db};
  ProtectedTaskManager ptm{tm, behaviour};

  explicit Fixture(unsigned points = 4) {
    wps = Line(db, points);
    db.Optimise();
  }
};

} // namespace

TEST(ProtectedTaskManager, ActiveWaypointAndGoto)
{
  Fixture f;
  EXPECT_EQ(f.ptm.GetActiveWaypoint(), nullptr);

  std::vector<unsigned> used;
  Hook<void(unsigned)>::Scoped hook(last_used_waypoints_add,
                                    [&](unsigned id) { used.push_back(id); });

  EXPECT_TRUE(f.ptm.DoGoto(f.wps[2]));
  EXPECT_EQ(used, std::vector<unsigned>{f.wps[2]->id});
  EXPECT_EQ(f.ptm.GetActiveWaypoint(), f.wps[2]);
  EXPECT_FALSE(f.ptm.DoGoto(nullptr));

  f.ptm.Commit(*MakeTask(f.behaviour, TaskFactoryType::Racing, f.wps));
  EXPECT_EQ(f.ptm.GetActiveWaypoint(), f.wps[0]);
  f.ptm.IncrementActiveTaskPoint(1);
  EXPECT_EQ(f.ptm.GetActiveWaypoint(), f.wps[1]);

  const auto clone = f.ptm.TaskClone();
  EXPECT_EQ(Ids(*clone), Ids(f.tm.GetOrderedTask()));
  EXPECT_EQ(clone->GetActiveTaskPointIndex(), 1u);
}

TEST(ProtectedTaskManager, AdvanceOrArmTable)
{
  using S = TaskAdvance::State;
  struct Case {
    S state;
    int offset;
    unsigned index_after;
    bool armed_after;
  };
  /* from active point 1 */
  const Case cases[] = {
    {S::Manual, 1, 2, false},        {S::Manual, -1, 0, false},
    {S::Auto, 1, 2, false},          {S::Auto, -1, 0, false},
    {S::StartArmed, 1, 2, false},    {S::StartArmed, -1, 1, false},
    {S::StartDisarmed, 1, 1, true},  {S::StartDisarmed, -1, 0, false},
    {S::TurnArmed, 1, 2, false},     {S::TurnArmed, -1, 1, false},
    {S::TurnDisarmed, 1, 1, true},   {S::TurnDisarmed, -1, 0, false},
  };

  for (const Case &c : cases) {
    Fixture f;
    f.ptm.Commit(*MakeTask(f.behaviour, TaskFactoryType::Racing, f.wps));
    f.ptm.IncrementActiveTaskPoint(1);

    {
      /* bring the advance into the state with points of the matching kind */
      ProtectedTaskManager::ExclusiveLease lease(f.ptm);
      TaskAdvance &advance = lease->GetTaskAdvance();
      OrderedTaskSettings settings;
      settings.SetDefaults();
      settings.start_constraints.require_arm = true;
      const StartPoint start(std::make_unique<CylinderZone>(kOrigin, 1000), f.wps[0],
                             f.behaviour, settings);
      const ASTPoint turn(std::make_unique<CylinderZone>(kOrigin, 500), f.wps[1],
                          f.behaviour);
      const AATPoint area(std::make_unique<CylinderZone>(kOrigin, 500), f.wps[1],
                          f.behaviour);
      const AircraftState far = MakeState(Offset(kOrigin, 90, 50000));
      switch (c.state) {
      case S::Manual:
        break;
      case S::Auto:
        advance.CheckReadyToAdvance(turn, far, false, false);
        break;
      case S::StartArmed:
      case S::StartDisarmed:
        advance.CheckReadyToAdvance(start, far, false, false);
        break;
      case S::TurnArmed:
      case S::TurnDisarmed:
        advance.CheckReadyToAdvance(area, far, false, false);
        break;
      }
      if (c.state == S::StartArmed || c.state == S::TurnArmed)
        advance.SetArmed(true);
      ASSERT_EQ(advance.GetState(), c.state);
    }

    f.ptm.AdvanceOrArm(c.offset);

    ProtectedTaskManager::Lease lease(f.ptm);
    EXPECT_EQ(lease->GetActiveTaskPointIndex(), c.index_after)
      << unsigned(c.state) << " " << c.offset;
    EXPECT_EQ(lease->GetTaskAdvance().IsArmed(), c.armed_after)
      << unsigned(c.state) << " " << c.offset;
  }
}

TEST(ProtectedTaskManager, MovingBackToAnEnteredPointResetsItsEntry)
{
  Fixture f;
  f.ptm.SetGlidePolar(Polar(1));
  f.ptm.Commit(*MakeTask(f.behaviour, TaskFactoryType::Racing, f.wps));

  /* fly out of the start, through the first turn point's zone, on to the next */
  AircraftState last = MakeState(f.wps[0]->location, 1500, 36000);
  last.ground_speed = 30;
  {
    ProtectedTaskManager::ExclusiveLease lease(f.ptm);
    lease->Update(last, last);
  }
  const GeoPoint from = f.wps[0]->location;
  const GeoPoint to = Offset(f.wps[1]->location, 0, 2000);
  const double d = from.Distance(to);
  for (unsigned i = 1; i <= 500; ++i) {
    AircraftState s = MakeState(Offset(from, 0, d * i / 500), 1500, last.time + 1);
    s.ground_speed = 30;
    ProtectedTaskManager::ExclusiveLease lease(f.ptm);
    lease->Update(s, last);
    last = s;
  }

  {
    ProtectedTaskManager::Lease lease(f.ptm);
    ASSERT_EQ(lease->GetActiveTaskPointIndex(), 2u);
    ASSERT_TRUE(lease->GetOrderedTask().GetPoint(1)->HasEntered());
  }

  /* in another mode the ordered task's points stay as they are */
  f.ptm.DoGoto(f.wps[3]);
  f.ptm.AdvanceOrArm(-1);
  {
    ProtectedTaskManager::Lease lease(f.ptm);
    EXPECT_EQ(lease->GetOrderedTask().GetActiveTaskPointIndex(), 2u);
    EXPECT_TRUE(lease->GetOrderedTask().GetPoint(1)->HasEntered());
  }
  {
    ProtectedTaskManager::ExclusiveLease lease(f.ptm);
    lease->Resume();
  }

  /* back to point 1: its entry is forgotten, so that it is detected again */
  f.ptm.AdvanceOrArm(-1);
  {
    ProtectedTaskManager::Lease lease(f.ptm);
    ASSERT_EQ(lease->GetActiveTaskPointIndex(), 1u);
    EXPECT_FALSE(lease->GetOrderedTask().GetPoint(1)->HasEntered());
  }
}

TEST(ProtectedTaskManager, AdvancingAtTheFinishKeepsItsEntry)
{
  Fixture f(2);
  f.ptm.SetGlidePolar(Polar(1));
  f.ptm.Commit(*MakeTask(f.behaviour, TaskFactoryType::Racing, f.wps));

  AircraftState last = MakeState(f.wps[0]->location, 1500, 36000);
  for (unsigned i = 0; i <= 400; ++i) {
    const AircraftState s =
      MakeState(Offset(f.wps[0]->location, 0, 10000. * i / 400), 1500, last.time + 1);
    ProtectedTaskManager::ExclusiveLease lease(f.ptm);
    lease->Update(s, i == 0 ? s : last);
    last = s;
  }
  {
    ProtectedTaskManager::Lease lease(f.ptm);
    ASSERT_EQ(lease->GetActiveTaskPointIndex(), 1u);
    ASSERT_TRUE(lease->GetOrderedTask().GetPoint(1)->HasEntered());
  }

  /* nothing after the finish: it stays active and keeps its entry */
  f.ptm.AdvanceOrArm(1);
  ProtectedTaskManager::Lease lease(f.ptm);
  EXPECT_EQ(lease->GetActiveTaskPointIndex(), 1u);
  EXPECT_TRUE(lease->GetOrderedTask().GetPoint(1)->HasEntered());
}

TEST(ProtectedTaskManager, IntersectionTestWithdrawnOnDestruction)
{
  Waypoints db;
  db.Optimise();
  const TaskBehaviour behaviour = Behaviour();
  TaskManager tm(behaviour, db);
  {
    ProtectedTaskManager ptm(tm, behaviour);
    EXPECT_EQ(tm.GetAbortTask().GetIntersectionTest(), nullptr);
    /* without a planner every landable passes */
    ptm.SetRoutePlanner(nullptr);
    ASSERT_NE(tm.GetAbortTask().GetIntersectionTest(), nullptr);
    EXPECT_FALSE(tm.GetAbortTask().GetIntersectionTest()->Intersects(AGeoPoint(kOrigin, 0)));
  }
  EXPECT_EQ(tm.GetAbortTask().GetIntersectionTest(), nullptr);
}

TEST(ProtectedTaskManager, SavingNeedsOnlyASharedLeaseForTheClone)
{
  Fixture f;
  f.ptm.Commit(*MakeTask(f.behaviour, TaskFactoryType::Racing, f.wps));

  const TestUtil::TempDir dir{"ptm"};
  const std::string path = (dir / "saved.tsk").string();

  {
    /* another reader holds the lock shared all the time */
    ProtectedTaskManager::Lease reader(f.ptm);
    auto saver = std::async(std::launch::async, [&] { f.ptm.TaskSave(path.c_str()); });
    ASSERT_EQ(saver.wait_for(20s), std::future_status::ready);
    EXPECT_NO_THROW(saver.get());
  }

  const auto loaded = LoadTaskFile(path.c_str(), f.behaviour, &f.db);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(Ids(*loaded), Ids(f.tm.GetOrderedTask()));

  /* a failure is reported, the task stays */
  EXPECT_ANY_THROW(f.ptm.TaskSave((dir / "missing" / "x.tsk").c_str()));
  EXPECT_EQ(f.tm.GetOrderedTaskPointCount(), 4u);
}

TEST(ProtectedTaskManager, CalculationAndUserThreadsConcurrently)
{
  Fixture f(4);
  for (unsigned i = 0; i < 30; ++i)
    AddField(f.db, i * 12., 3000. + 1000 * i, "L" + std::to_string(i));
  const auto extra = Add(f.db, Offset(kOrigin, 45, 20000), Waypoint::Type::Turnpoint, "X");
  f.db.Optimise();

  f.ptm.SetGlidePolar(Polar(1));
  f.ptm.Commit(*MakeTask(f.behaviour, TaskFactoryType::Racing, f.wps));

  std::atomic<bool> stop{false};
  std::atomic<unsigned> fixes{0}, reads{0}, commands{0};

  std::thread calculation([&] {
    AircraftState last = MakeState(kOrigin, 1500, 36000);
    while (!stop) {
      AircraftState s = MakeState(Offset(kOrigin, 0, 30. * (fixes % 2000)), 1500,
                                  last.time + 1);
      ProtectedTaskManager::ExclusiveLease lease(f.ptm);
      lease->Update(s, last);
      lease->UpdateIdle(s);
      last = s;
      ++fixes;
    }
  });

  std::thread reader([&] {
    while (!stop) {
      ProtectedTaskManager::Lease lease(f.ptm);
      const TaskStats stats = lease->GetStats();
      const TaskCommonStats common = lease->GetCommonStats();
      const AlternateList alternates = lease->GetAlternates();
      EXPECT_LE(alternates.size(), 30u);
      EXPECT_LE(common.ordered_summary.size, TaskSummary::kMaxPoints);
      (void)stats;
      ++reads;
    }
  });

  std::thread user([&] {
    while (!stop) {
      const TaskEditResult a = AppendToTask(f.ptm, extra);
      const TaskEditResult r = RemoveFromTask(f.ptm, extra);
      EXPECT_TRUE(a == TaskEditResult::Success || a == TaskEditResult::Invalid);
      EXPECT_TRUE(r == TaskEditResult::Success || r == TaskEditResult::Invalid ||
                  r == TaskEditResult::Unmodified);
      f.ptm.AdvanceOrArm(1);
      f.ptm.AdvanceOrArm(-1);
      (void)f.ptm.GetActiveWaypoint();
      (void)f.ptm.TaskClone();
      ++commands;
    }
  });

  const auto until = std::chrono::steady_clock::now() + 3s;
  while (std::chrono::steady_clock::now() < until &&
         (fixes < 200 || reads < 200 || commands < 50))
    std::this_thread::sleep_for(10ms);
  stop = true;
  calculation.join();
  reader.join();
  user.join();

  EXPECT_GT(fixes.load(), 0u);
  EXPECT_GT(reads.load(), 0u);
  EXPECT_GT(commands.load(), 0u);

  ProtectedTaskManager::Lease lease(f.ptm);
  EXPECT_TRUE(lease->CheckOrderedTask());
  EXPECT_EQ(lease->GetOrderedTaskPointCount(), 4u);
}
