/* Glide ratios, the final-glide hysteresis, automatic MacCready and the
   travelled solvers of the ordered task; the base task's defaults. */

#include "OrderedTaskTestUtil.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace OrderedTest;

namespace {

const GeoPoint kA = kHome;
const GeoPoint kB = Offset(kHome, 0, 30000);
const GeoPoint kC = Offset(kHome, 60, 30000);

void
BuildTriangle(OrderedTask &task)
{
  Build(task, Points(StartLine(kA, 2000, 1), TurnCylinder(kB, 500, 2),
                     FinishCylinder(kC, 1000, 3)));
}

} // namespace

TEST(AbstractTask, GlideRatioOfAGradient)
{
  const struct {
    double gradient, ratio;
  } cases[] = {
    {0, 999}, {0.02, 50}, {-0.5, -2}, {1e-5, 999}, {-1e-5, -999}, {1, 1},
  };
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(AbstractTask::GradientToGlideRatio(c.gradient), c.ratio) << c.gradient;
}

TEST(AbstractTask, EmptyTaskHasNoLegAndCountsAsInvalid)
{
  OrderedTask task(DefaultBehaviour());
  GlidePolar polar(1);
  const AircraftState s = MakeState(kA);
  task.Update(s, s, polar);

  const TaskStats &stats = task.GetStats();
  EXPECT_FALSE(stats.current_leg.location_remaining.IsValid());
  EXPECT_EQ(stats.current_leg.vector_remaining.distance, -1);
  EXPECT_EQ(stats.current_leg.next_leg_vector.distance, -1);
  EXPECT_EQ(stats.total.remaining.distance, 0);
  EXPECT_FALSE(stats.task_valid);
  EXPECT_EQ(stats.total.solution_remaining.validity, GlideResult::Validity::NotSolved);
  EXPECT_EQ(task.ScanTotalStartTime(), -1);
}

TEST(AbstractTask, OnlyRepeatedTurnpointsStillCountAsValid)
{
  OrderedTask task(DefaultBehaviour());
  task.SetFactory(TaskFactoryType::FaiGeneral);
  const WaypointPtr b = MakeWaypoint(kB, 0, 2);
  const auto turn = [&] {
    return std::make_unique<ASTPoint>(std::make_unique<CylinderZone>(kB, 500), b,
                                      DefaultBehaviour());
  };
  Build(task, Points(StartLine(kA, 1000, 1), turn(), TurnCylinder(kC, 500, 3), turn(),
                     FinishLine(kA, 1000, 4)));

  const TaskValidationErrorSet errors = task.CheckTask();
  EXPECT_TRUE(errors.Contains(TaskValidationErrorType::TurnpointsNotUnique));
  EXPECT_FALSE(IsError(errors));
  EXPECT_TRUE(task.GetStats().task_valid);

  GlidePolar polar(1);
  const AircraftState s = MakeState(Offset(kA, 180, 3000));
  task.Update(s, s, polar);
  EXPECT_TRUE(task.GetStats().task_valid);
}

TEST(TaskSolution, FinalGlideHysteresis)
{
  OrderedTask task(DefaultBehaviour());
  BuildTriangle(task);
  GlidePolar polar(1);

  AircraftState last = MakeState(Offset(kA, 180, 3000), 4000);
  const auto at = [&](double altitude) {
    AircraftState now = last;
    now.altitude = altitude;
    now.time += 1;
    task.Update(now, last, polar);
    last = now;
    return task.GetStats().total.solution_mc0.altitude_difference;
  };

  /* the MacCready-0 solution's altitude difference follows the altitude */
  const double d0 = at(4000);
  ASSERT_TRUE(task.GetStats().flight_mode_final_glide);
  const double base = 4000 - d0;

  const struct {
    double difference;
    bool final_glide;
  } steps[] = {
    {-100, true},  // within the hysteresis
    {-119, true},
    {-125, false}, // below it
    {-100, false}, // must come back above the glide path
    {-1, false},
    {5, true},
  };
  for (const auto &s : steps) {
    const double difference = at(base + s.difference);
    ASSERT_NEAR(difference, s.difference, 0.5);
    EXPECT_EQ(task.GetStats().flight_mode_final_glide, s.final_glide) << s.difference;
  }
}

TEST(TaskSolution, CruiseEfficiencyAndEffectiveMcNeedFlownLegOutsideZones)
{
  OrderedTask task(DefaultBehaviour());
  Build(task, Points(StartCylinder(kA, 3000, 1), TurnCylinder(kB, 3000, 2),
                     FinishCylinder(kC, 1000, 3)));
  GlidePolar polar(1.5);
  Flight flight(task, kA);

  double ce = 0, mc = 0;
  /* active index 0 */
  EXPECT_FALSE(task.CalcCruiseEfficiency(flight.last, polar, ce));
  EXPECT_FALSE(task.CalcEffectiveMC(flight.last, polar, mc));
  EXPECT_EQ(ce, 1);
  EXPECT_EQ(mc, 1.5);

  /* just started, still inside the start's cylinder after a turn back */
  flight.To(Offset(kA, 0, 3500));
  ASSERT_EQ(task.GetActiveTaskPointIndex(), 1u);
  flight.To(Offset(kA, 0, 2500));
  ce = mc = 0;
  EXPECT_FALSE(task.CalcCruiseEfficiency(flight.last, polar, ce));
  EXPECT_FALSE(task.CalcEffectiveMC(flight.last, polar, mc));
  EXPECT_EQ(ce, 1);
  EXPECT_EQ(mc, 1.5);

  /* on the leg, outside both zones: solved */
  flight.To(Offset(kA, 0, 15000));
  EXPECT_TRUE(task.CalcCruiseEfficiency(flight.last, polar, ce));
  EXPECT_TRUE(task.CalcEffectiveMC(flight.last, polar, mc));
  EXPECT_GT(ce, 0.1);
  EXPECT_GT(mc, 0);

  /* inside the turn point's cylinder (the task advanced: it is now the previous zone) */
  flight.To(Offset(kB, 180, 1000));
  ASSERT_EQ(task.GetActiveTaskPointIndex(), 2u);
  EXPECT_FALSE(task.CalcCruiseEfficiency(flight.last, polar, ce));
  EXPECT_EQ(ce, 1);
}

TEST(TaskSolution, IdleFiguresBeforeTheStart)
{
  OrderedTask task(DefaultBehaviour());
  BuildTriangle(task);
  GlidePolar polar(2);
  Flight flight(task, Offset(kA, 180, 3000));
  flight.polar = polar;
  flight.To(Offset(kA, 180, 1500));

  task.UpdateIdle(flight.last, polar);
  EXPECT_EQ(task.GetStats().cruise_efficiency, 1);
  EXPECT_EQ(task.GetStats().effective_mc, 2);
  EXPECT_NE(task.GetStats().glide_required, 0);
}

TEST(TaskSolution, AutomaticMacCreadyModes)
{
  using Mode = TaskBehaviour::AutoMcMode;

  struct Case {
    const char *what;
    bool auto_mc;
    Mode mode;
    bool started;
    double altitude;
    double fallback;
    bool changed;
    /** < 0: above 0 (a best MacCready was found) */
    double mc;
  };
  const Case cases[] = {
    {"off", false, Mode::Both, true, 5000, 2, false, 1},
    {"climb average, no fallback", true, Mode::ClimbAverage, true, 5000, 0, false, 1},
    {"climb average", true, Mode::ClimbAverage, true, 5000, 2.5, true, 2.5},
    {"final glide, not started", true, Mode::FinalGlide, false, 5000, 2, false, 1},
    {"final glide, below the glide path", true, Mode::FinalGlide, true, 600, 2, true, 0},
    {"final glide, high", true, Mode::FinalGlide, true, 5000, 0, true, -1},
    {"both, high", true, Mode::Both, true, 5000, 1.2, true, -1},
    {"both, below the glide path", true, Mode::Both, true, 600, 1.2, true, 1.2},
  };

  for (const Case &c : cases) {
    TaskBehaviour behaviour = DefaultBehaviour();
    behaviour.auto_mc = c.auto_mc;
    behaviour.auto_mc_mode = c.mode;
    OrderedTask task(behaviour);
    BuildTriangle(task);

    Flight flight(task, Offset(kA, 180, 3000));
    flight.altitude = c.altitude;
    flight.To(c.started ? Offset(kA, 0, 2000) : Offset(kA, 180, 2000));
    ASSERT_EQ(task.TaskStarted(), c.started) << c.what;

    GlidePolar polar(1);
    EXPECT_EQ(task.UpdateAutoMC(polar, flight.last, c.fallback), c.changed) << c.what;
    if (c.mc < 0)
      EXPECT_GT(polar.GetMC(), 0) << c.what;
    else
      EXPECT_DOUBLE_EQ(polar.GetMC(), c.mc) << c.what;
  }
}
