/* The base task's defaults as the goto and abort tasks use them, through a
   minimal task with at most one point. */

#include "OrderedTaskTestUtil.hpp"

#include "Task/AbstractTask.hpp"
#include "Task/Points/UnorderedTaskPoint.hpp"

#include <gtest/gtest.h>

using namespace OrderedTest;

namespace {

/** A goto-like task: one optional point. */
class OnePointTask final : public AbstractTask {
  std::unique_ptr<UnorderedTaskPoint> point;

public:
  explicit OnePointTask(const TaskBehaviour &behaviour)
    : AbstractTask(TaskType::Goto, behaviour) {}

  void Go(const GeoPoint &at, double elevation) {
    auto wp = MakeWaypoint(at, elevation, 7);
    point = std::make_unique<UnorderedTaskPoint>(wp, task_behaviour);
  }

  void GoWithoutElevation(const GeoPoint &at) {
    point = std::make_unique<UnorderedTaskPoint>(std::make_shared<Waypoint>(at), task_behaviour);
  }

  unsigned TaskSize() const noexcept override { return point ? 1 : 0; }
  void SetActiveTaskPoint(unsigned) noexcept override {}
  TaskWaypoint *GetActiveTaskPoint() const noexcept override { return point.get(); }
  bool IsValidTaskPoint(int offset) const noexcept override { return point && offset == 0; }
  bool UpdateSample(const AircraftState &, const GlidePolar &, bool) override { return false; }
  void AcceptTaskPointVisitor(TaskPointConstVisitor &visitor) const override {
    if (point)
      visitor.Visit(*point);
  }
};

} // namespace

TEST(AbstractTask, UnorderedDefaults)
{
  OnePointTask task(DefaultBehaviour());
  GlidePolar polar(1);

  /* without a point: empty task, nothing to fly to */
  EXPECT_TRUE(task.CheckTask().Contains(TaskValidationErrorType::EmptyTask));
  EXPECT_EQ(task.ScanDistanceRemaining(kHome), 0);
  EXPECT_TRUE(task.TaskStarted());
  EXPECT_FALSE(task.IsScored());

  const GeoPoint target = Offset(kHome, 90, 20000);
  task.Go(target, 200);
  EXPECT_TRUE(task.CheckTask().IsEmpty());

  /* the first fix in flight records the start, once */
  AircraftState ground = MakeState(kHome, 1200, 36000);
  ground.flying = false;
  task.Update(ground, ground, polar);
  EXPECT_EQ(task.GetStats().start.time, -1);

  AircraftState s1 = MakeState(kHome, 1200, 36001);
  task.Update(s1, ground, polar);
  EXPECT_EQ(task.GetStats().start.time, 36001);
  AircraftState s2 = MakeState(Offset(kHome, 90, 1000), 1200, 36030);
  task.Update(s2, s1, polar);
  EXPECT_EQ(task.GetStats().start.time, 36001);

  /* distances: remaining to the point, nominal, planned and maximum alike */
  const TaskStats &stats = task.GetStats();
  const double d = s2.location.EllipsoidDistance(target);
  EXPECT_NEAR(stats.total.remaining.distance, d, 1);
  EXPECT_NEAR(stats.total.planned.distance, d, 1);
  EXPECT_EQ(stats.distance_scored, 0);
  EXPECT_NEAR(stats.current_leg.vector_remaining.distance, d, 1);

  /* solutions: the same for task and leg; travelled not solved */
  EXPECT_TRUE(stats.total.solution_remaining.IsOk());
  EXPECT_DOUBLE_EQ(stats.total.solution_remaining.altitude_difference,
                   stats.current_leg.solution_remaining.altitude_difference);
  EXPECT_EQ(stats.total.solution_travelled.validity, GlideResult::Validity::NotSolved);
  EXPECT_NEAR(stats.total.remaining_effective.distance, d, 1);

  /* the point's elevation is known: the solvers run */
  double best = -1;
  EXPECT_TRUE(task.CalcBestMC(s2, polar, best));
  EXPECT_GT(best, 0);
  EXPECT_GT(task.CalcRequiredGlide(s2, polar), 0);
  double ce = 0.5, mc = 0.5;
  EXPECT_TRUE(task.CalcCruiseEfficiency(s2, polar, ce));
  EXPECT_TRUE(task.CalcEffectiveMC(s2, polar, mc));
  EXPECT_EQ(ce, 0.5);
  EXPECT_EQ(mc, 0.5);

  /* a waypoint without elevation: no best MacCready and no required glide */
  OnePointTask plain(DefaultBehaviour());
  plain.GoWithoutElevation(target);
  double untouched = 1.25;
  EXPECT_FALSE(plain.CalcBestMC(s2, polar, untouched));
  EXPECT_EQ(untouched, 1.25);
  EXPECT_EQ(plain.CalcRequiredGlide(s2, polar), 0);
}
