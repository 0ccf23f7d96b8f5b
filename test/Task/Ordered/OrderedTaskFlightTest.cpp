/* Flying an ordered task fix by fix: transitions, start, advance, finish,
   optional starts, the FAI finish height and arm requests. */

#include "OrderedTaskTestUtil.hpp"

#include <gtest/gtest.h>

using namespace OrderedTest;

namespace {

const GeoPoint kA = kHome;
const GeoPoint kB = Offset(kHome, 0, 30000);
const GeoPoint kC = Offset(kHome, 60, 30000);

/** start line at A (toward B), turn point cylinder at B, finish cylinder at C */
void
BuildTriangle(OrderedTask &task, const OrderedTaskSettings *settings = nullptr)
{
  Build(task, Points(StartLine(kA, 2000, 1), TurnCylinder(kB, 500, 2),
                     FinishCylinder(kC, 1000, 3)));
  if (settings != nullptr)
    task.SetOrderedTaskSettings(*settings);
}

std::vector<std::string>
Only(const std::vector<std::string> &events, std::initializer_list<const char *> kinds)
{
  std::vector<std::string> out;
  for (const auto &e : events)
    for (const char *k : kinds)
      if (e.rfind(k, 0) == 0)
        out.push_back(e);
  return out;
}

} // namespace

TEST(OrderedTaskFlight, StartAdvanceAndFinishAreReportedOnce)
{
  OrderedTask task(DefaultBehaviour());
  BuildTriangle(task);
  EventLog log;
  task.SetTaskEvents(log);
  ASSERT_TRUE(task.GetStats().task_valid);

  Flight flight(task, Offset(kA, 180, 3000));
  EXPECT_FALSE(task.TaskStarted(true));
  EXPECT_EQ(task.GetStats().start.time, -1);

  double start_time = -1;
  flight.To(Offset(kA, 0, 3000), [&] {
    if (start_time < 0 && task.TaskStarted())
      start_time = flight.last.time;
  });
  EXPECT_TRUE(task.TaskStarted());
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 1u);
  /* the exit is scored at the last fix inside the line's half disk */
  EXPECT_DOUBLE_EQ(task.GetStats().start.time, start_time - 1);
  EXPECT_DOUBLE_EQ(task.ScanTotalStartTime(), start_time - 1);
  EXPECT_DOUBLE_EQ(task.ScanLegStartTime(), start_time - 1);

  flight.To(kB);
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 2u);
  EXPECT_FALSE(task.GetStats().task_finished);
  /* circle inside the turn point, then on to the finish and through it */
  flight.To(Offset(kB, 90, 300));
  flight.To(kC);
  flight.To(Offset(kC, 60, 5000));

  EXPECT_TRUE(task.GetStats().task_finished);
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 2u);

  const std::vector<std::string> expected = {"exit 1", "advanced 1", "start", "enter 2",
                                             "advanced 2", "enter 3", "finish"};
  EXPECT_EQ(Only(log.events, {"exit 1", "advanced", "start", "enter 2", "enter 3", "finish"}),
            expected);
  EXPECT_EQ(log.Count("start"), 1u);
  EXPECT_EQ(log.Count("finish"), 1u);

  /* a reset starts over, keeping the points */
  task.Reset();
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 0u);
  EXPECT_FALSE(task.TaskStarted(true));
  EXPECT_FALSE(task.GetStats().task_finished);
  EXPECT_EQ(task.TaskSize(), 3u);
  EXPECT_TRUE(task.GetStats().task_valid);
}

TEST(OrderedTaskFlight, FaiFinishHeightFromTheStartAltitude)
{
  struct Case {
    double start_altitude;
    double finish_height;
  };
  for (const Case c : {Case{1500, 500}, Case{800, 0}, Case{1000, 0}, Case{2345, 1345}}) {
    OrderedTask task(DefaultBehaviour());
    BuildTriangle(task);
    Flight flight(task, Offset(kA, 180, 3000));
    flight.altitude = c.start_altitude;
    flight.To(Offset(kA, 0, 2000));
    ASSERT_TRUE(task.TaskStarted());
    EXPECT_DOUBLE_EQ(task.GetFinishPoint()->GetFaiFinishHeight(), c.finish_height)
      << c.start_altitude;
  }
}

TEST(OrderedTaskFlight, OptionalStartCrossedBecomesPointZero)
{
  const GeoPoint east = Offset(kA, 90, 20000);

  for (const bool after_main_start : {false, true}) {
    OrderedTask task(DefaultBehaviour());
    BuildTriangle(task);
    ASSERT_TRUE(task.AppendOptionalStart(*StartLine(east, 2000, 5)));
    task.UpdateGeometry();
    EventLog log;
    task.SetTaskEvents(log);

    Flight flight(task, Offset(kA, 180, 3000));
    if (after_main_start) {
      flight.To(Offset(kA, 0, 3000));
      ASSERT_EQ(task.GetActiveTaskPointIndex(), 1u);
      ASSERT_EQ(task.GetPoint(0)->GetWaypoint().id, 1u);
      flight.To(Offset(east, 180, 3000));
    } else {
      flight.To(Offset(east, 180, 3000));
    }

    /* across the optional start's line, toward the turn point */
    const double before = task.GetStats().start.time;
    flight.To(Offset(east, -22, 3000));

    EXPECT_EQ(task.GetPoint(0)->GetWaypoint().id, 5u) << after_main_start;
    ASSERT_EQ(task.GetOptionalStartPointCount(), 1u);
    EXPECT_EQ(task.GetOptionalStartPoint(0)->GetWaypoint().id, 1u);
    EXPECT_EQ(task.GetStartPoint(), task.GetPoint(0));
    EXPECT_TRUE(task.TaskStarted());
    EXPECT_EQ(task.GetActiveTaskPointIndex(), 1u);
    EXPECT_GT(task.GetStats().start.time, before);
    /* a later start counts again */
    EXPECT_EQ(log.Count("start"), after_main_start ? 2u : 1u);
  }
}

TEST(OrderedTaskFlight, OptionalStartsAreIgnoredBeyondTheFirstLeg)
{
  const GeoPoint east = Offset(kA, 90, 20000);
  OrderedTask task(DefaultBehaviour());
  BuildTriangle(task);
  ASSERT_TRUE(task.AppendOptionalStart(*StartLine(east, 2000, 5)));
  task.UpdateGeometry();

  Flight flight(task, Offset(kA, 180, 3000));
  flight.To(Offset(kA, 0, 3000));
  flight.To(kB);
  ASSERT_EQ(task.GetActiveTaskPointIndex(), 2u);
  flight.To(Offset(east, 180, 3000));
  flight.To(Offset(east, -22, 3000));
  EXPECT_EQ(task.GetPoint(0)->GetWaypoint().id, 1u);
}

TEST(OrderedTaskFlight, ArmRequestWhenTheStartMustBeArmed)
{
  OrderedTaskSettings settings = DefaultSettings();
  settings.start_constraints.require_arm = true;
  OrderedTask task(DefaultBehaviour());
  BuildTriangle(task, &settings);
  EventLog log;
  task.SetTaskEvents(log);

  Flight flight(task, Offset(kA, 180, 3000));
  flight.To(Offset(kA, 180, 200));
  EXPECT_TRUE(task.GetStats().need_to_arm);
  EXPECT_EQ(log.Count("arm 1"), 1u);

  /* not armed: crossing the line does not advance */
  flight.To(Offset(kA, 0, 3000));
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 0u);

  /* armed: the next crossing does */
  flight.To(Offset(kA, 180, 200));
  task.GetTaskAdvance().SetArmed(true);
  flight.To(Offset(kA, 0, 3000));
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 1u);
  EXPECT_FALSE(task.GetTaskAdvance().IsArmed());
  EXPECT_EQ(log.Count("advanced 1"), 1u);
}

TEST(OrderedTaskFlight, InsideTheActiveZoneAndAircraftOnTheGround)
{
  OrderedTask task(DefaultBehaviour());
  BuildTriangle(task);
  Flight flight(task, Offset(kA, 180, 3000));
  flight.To(Offset(kA, 0, 3000));
  flight.To(Offset(kB, 180, 600));
  EXPECT_FALSE(task.GetStats().inside_oz);
  ASSERT_EQ(task.GetActiveTaskPointIndex(), 1u);
  /* the turn point is entered: the finish is active, and the aircraft not in it */
  flight.To(Offset(kB, 180, 100));
  EXPECT_EQ(task.GetActiveTaskPointIndex(), 2u);
  EXPECT_FALSE(task.GetStats().inside_oz);
  flight.To(Offset(kC, 240, 500));
  EXPECT_TRUE(task.GetStats().inside_oz);

  /* nothing is detected for an aircraft that is not flying */
  OrderedTask ground(DefaultBehaviour());
  BuildTriangle(ground);
  AircraftState last = MakeState(Offset(kA, 180, 3000));
  last.flying = false;
  GlidePolar polar(1);
  for (double d = 2900; d > -3000; d -= 100) {
    AircraftState now = MakeState(Offset(kA, 180, d), 1000, last.time + 1);
    now.flying = false;
    ground.Update(now, last, polar);
    last = now;
  }
  EXPECT_FALSE(ground.TaskStarted());
}
