#include "ManagerTestUtil.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskCommands.hpp"
#include "Task/Unordered/GotoTask.hpp"

using namespace ManagerTest;

namespace {

struct Fixture {
  Waypoints db;
  std::vector<WaypointPtr> wps;
  WaypointPtr airfield, turnpoint;
  TaskBehaviour behaviour = Behaviour();
  TaskManager tm{behaviour, db};
  ProtectedTaskManager ptm{tm, behaviour};

  Fixture() {
    wps = Line(db, 4);
    airfield = AddAirfield(db, 90, 30000, "AF");
    turnpoint = Add(db, Offset(kOrigin, 270, 30000), Waypoint::Type::Turnpoint, "TP");
    db.Optimise();
  }

  void Commit(TaskFactoryType type, std::vector<WaypointPtr> points) {
    tm.Commit(*MakeTask(behaviour, type, points));
  }

  std::vector<unsigned> TaskIds() const { return Ids(tm.GetOrderedTask()); }
};

using R = TaskEditResult;

} // namespace

TEST(TaskCommand, AppendInsertsBeforeTheFinish)
{
  Fixture f;
  f.Commit(TaskFactoryType::Racing, {f.wps[0], f.wps[1], f.wps[3]});

  EXPECT_EQ(AppendToTask(f.ptm, f.turnpoint), R::Success);
  EXPECT_EQ(f.TaskIds(),
            (std::vector<unsigned>{f.wps[0]->id, f.wps[1]->id, f.turnpoint->id, f.wps[3]->id}));
  EXPECT_EQ(f.tm.GetOrderedTask().GetPoint(2)->GetType(), TaskPointType::Ast);
  EXPECT_EQ(f.tm.GetOrderedTask().GetPoint(3)->GetType(), TaskPointType::Finish);
  EXPECT_TRUE(f.tm.CheckOrderedTask());

  /* a task of a start and a finish only */
  Fixture g;
  g.Commit(TaskFactoryType::Racing, {g.wps[0], g.wps[3]});
  EXPECT_EQ(AppendToTask(g.ptm, g.wps[2]), R::Success);
  EXPECT_EQ(g.TaskIds(), (std::vector<unsigned>{g.wps[0]->id, g.wps[2]->id, g.wps[3]->id}));
}

TEST(TaskCommand, ChangesThatInvalidateAreNotCommitted)
{
  /* a goal task has exactly two points */
  Fixture f;
  f.Commit(TaskFactoryType::FaiGoal, {f.wps[0], f.wps[3]});
  ASSERT_TRUE(f.tm.CheckOrderedTask());
  const auto before = f.TaskIds();

  EXPECT_EQ(AppendToTask(f.ptm, f.turnpoint), R::Invalid);
  EXPECT_EQ(f.TaskIds(), before);
  f.tm.IncrementActiveTaskPoint(1);
  EXPECT_EQ(InsertInTask(f.ptm, f.turnpoint), R::Invalid);
  EXPECT_EQ(f.TaskIds(), before);
  EXPECT_EQ(RemoveFromTask(f.ptm, f.wps[3]), R::Invalid);
  EXPECT_EQ(f.TaskIds(), before);
  EXPECT_TRUE(f.tm.CheckOrderedTask());

  /* an out-and-return must close at its start */
  Fixture g;
  g.Commit(TaskFactoryType::FaiOutAndReturn, {g.wps[0], g.wps[2], g.wps[0]});
  ASSERT_TRUE(g.tm.CheckOrderedTask());
  g.tm.IncrementActiveTaskPoint(2);
  EXPECT_EQ(ReplaceInTask(g.ptm, g.wps[3]), R::Invalid);
  EXPECT_EQ(g.TaskIds(), (std::vector<unsigned>{g.wps[0]->id, g.wps[2]->id, g.wps[0]->id}));
}

TEST(TaskCommand, InsertReplaceRemove)
{
  Fixture f;
  f.Commit(TaskFactoryType::Racing, f.wps);

  /* at the start: after it */
  EXPECT_EQ(InsertInTask(f.ptm, f.turnpoint), R::Success);
  EXPECT_EQ(f.TaskIds(), (std::vector<unsigned>{f.wps[0]->id, f.turnpoint->id, f.wps[1]->id,
                                                f.wps[2]->id, f.wps[3]->id}));

  /* before the active point */
  f.tm.IncrementActiveTaskPoint(3);
  EXPECT_EQ(InsertInTask(f.ptm, f.airfield), R::Success);
  EXPECT_EQ(f.tm.GetOrderedTask().GetPoint(3)->GetWaypoint().id, f.airfield->id);

  /* the active point moves to the waypoint */
  Fixture g;
  g.Commit(TaskFactoryType::Racing, g.wps);
  g.tm.IncrementActiveTaskPoint(2);
  EXPECT_EQ(ReplaceInTask(g.ptm, g.airfield), R::Success);
  EXPECT_EQ(g.TaskIds(),
            (std::vector<unsigned>{g.wps[0]->id, g.wps[1]->id, g.airfield->id, g.wps[3]->id}));
  EXPECT_EQ(g.tm.GetActiveTaskPointIndex(), 2u);

  /* remove: not in the task, a turn point, then the finish (the point before becomes one) */
  EXPECT_EQ(RemoveFromTask(g.ptm, g.turnpoint), R::Unmodified);
  EXPECT_EQ(g.tm.GetOrderedTaskPointCount(), 4u);
  EXPECT_EQ(RemoveFromTask(g.ptm, g.wps[1]), R::Success);
  EXPECT_EQ(g.TaskIds(), (std::vector<unsigned>{g.wps[0]->id, g.airfield->id, g.wps[3]->id}));
  EXPECT_EQ(RemoveFromTask(g.ptm, g.wps[3]), R::Success);
  EXPECT_EQ(g.TaskIds(), (std::vector<unsigned>{g.wps[0]->id, g.airfield->id}));
  EXPECT_EQ(g.tm.GetOrderedTask().GetPoint(1)->GetType(), TaskPointType::Finish);
  EXPECT_TRUE(g.tm.CheckOrderedTask());
}

TEST(TaskCommand, WithoutAValidTask)
{
  struct Case {
    const char *what;
    TaskType mode;
    bool goto_nonlandable;
    bool use_turnpoint;
    TaskEditResult append;
    TaskType mode_after;
  };
  for (const Case &c : {
         Case{"none -> goto", TaskType::None, true, false, R::MutatedToGoto, TaskType::Goto},
         Case{"abort -> goto", TaskType::Abort, true, true, R::MutatedToGoto, TaskType::Goto},
         Case{"goto refused", TaskType::None, false, true, R::Unmodified, TaskType::None},
         Case{"goto -> 2 points", TaskType::Goto, true, true, R::MutatedToOrdered,
              TaskType::Ordered},
       }) {
    Fixture f;
    f.behaviour.goto_nonlandable = c.goto_nonlandable;
    f.tm.SetTaskBehaviour(f.behaviour);
    if (c.mode == TaskType::Goto) {
      ASSERT_TRUE(f.tm.DoGoto(f.airfield));
    }
    f.tm.SetMode(c.mode);

    const WaypointPtr target = c.use_turnpoint ? f.turnpoint : f.airfield;
    EXPECT_EQ(AppendToTask(f.ptm, target), c.append) << c.what;
    EXPECT_EQ(f.tm.GetMode(), c.mode_after) << c.what;

    if (c.append == R::MutatedToGoto) {
      EXPECT_EQ(f.tm.GetActiveTaskPoint()->GetWaypoint().id, target->id);
    }
    if (c.append == R::MutatedToOrdered) {
      EXPECT_EQ(f.TaskIds(), (std::vector<unsigned>{f.airfield->id, target->id}));
      EXPECT_EQ(f.tm.GetOrderedTask().GetPoint(0)->GetType(), TaskPointType::Start);
      EXPECT_EQ(f.tm.GetOrderedTask().GetPoint(1)->GetType(), TaskPointType::Finish);
      EXPECT_TRUE(f.tm.CheckOrderedTask());
    }
  }

  /* insert does the same; replace and remove need a task */
  Fixture f;
  EXPECT_EQ(ReplaceInTask(f.ptm, f.airfield), R::NoTask);
  EXPECT_EQ(RemoveFromTask(f.ptm, f.airfield), R::NoTask);
  EXPECT_EQ(InsertInTask(f.ptm, f.airfield), R::MutatedToGoto);
  EXPECT_EQ(f.tm.GetMode(), TaskType::Goto);
  EXPECT_EQ(f.tm.GetOrderedTaskPointCount(), 0u);

  /* the goto task builds no task when the ordered task has points of its own */
  Fixture g;
  auto invalid = MakeTask(g.behaviour, TaskFactoryType::Racing, {g.wps[0], g.wps[1]});
  invalid->Remove(1);
  g.tm.Commit(*invalid);
  ASSERT_FALSE(g.tm.CheckOrderedTask());
  ASSERT_TRUE(g.tm.DoGoto(g.airfield));
  EXPECT_EQ(AppendToTask(g.ptm, g.turnpoint), R::Unmodified);
  EXPECT_EQ(g.tm.GetOrderedTaskPointCount(), 1u);
  EXPECT_EQ(g.tm.GetMode(), TaskType::Goto);
}
