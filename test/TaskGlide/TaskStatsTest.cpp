#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/TaskSpeedEstimator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

GlideResult
ValidSolution(double time_elapsed, double altitude_difference = 0)
{
  GlideResult r;
  r.Reset();
  r.validity = GlideResult::Validity::Valid;
  r.time_elapsed = time_elapsed;
  r.altitude_difference = altitude_difference;
  return r;
}

TaskStats
FreshStats()
{
  TaskStats stats;
  stats.Reset();
  return stats;
}

/** A task flown at 30 m/s: 100 km long, started at t = 1000. */
void
SetProgress(TaskSegmentStats &s, double time)
{
  const double flown = 30 * (time - 1000);
  s.remaining.distance = 100000 - flown;
  s.planned.distance = 100000;
  s.travelled.distance = flown;
  s.remaining_effective.distance = 100000 - flown;
  s.solution_remaining = ValidSolution(s.remaining.distance / 30, 500);
  s.SetTimes(0, 1000, time);
}

} // namespace

TEST(TaskStats, Reset)
{
  TaskStats s = FreshStats();
  EXPECT_FALSE(s.bounds.IsValid());
  EXPECT_DOUBLE_EQ(s.cruise_efficiency, 1);
  EXPECT_DOUBLE_EQ(s.inst_speed_slow, -1);
  EXPECT_DOUBLE_EQ(s.inst_speed_fast, -1);
  EXPECT_DOUBLE_EQ(s.start.time, -1);
  EXPECT_DOUBLE_EQ(s.window.duration, -1);
  EXPECT_FALSE(s.task_valid);
  EXPECT_FALSE(s.flight_mode_final_glide);
  for (const TaskSegmentStats *seg : {&s.total, &s.current_leg}) {
    EXPECT_FALSE(seg->location_remaining.IsValid());
    EXPECT_DOUBLE_EQ(seg->vector_remaining.distance, -1);
    EXPECT_DOUBLE_EQ(seg->next_leg_vector.distance, -1);
    EXPECT_DOUBLE_EQ(seg->time_started, -1);
    EXPECT_DOUBLE_EQ(seg->remaining.distance, -1);
    EXPECT_DOUBLE_EQ(seg->travelled.distance, -1);
    EXPECT_EQ(seg->solution_remaining.validity, GlideResult::Validity::NotSolved);
    EXPECT_EQ(seg->solution_mc0.validity, GlideResult::Validity::NotSolved);
  }
}

TEST(TaskStats, SegmentTimesAndAverageSpeeds)
{
  TaskSegmentStats s;
  s.Reset();

  // not solved: no remaining or planned times
  s.SetTimes(0, 1000, 1600);
  EXPECT_DOUBLE_EQ(s.time_started, 1000);
  EXPECT_DOUBLE_EQ(s.time_elapsed, 600);
  EXPECT_DOUBLE_EQ(s.time_remaining_now, 0);
  EXPECT_DOUBLE_EQ(s.time_planned, 0);

  s.solution_remaining = ValidSolution(3000);
  s.SetTimes(500, 1000, 1600);
  EXPECT_DOUBLE_EQ(s.time_remaining_now, 3000);
  EXPECT_DOUBLE_EQ(s.time_remaining_start, 2500);
  EXPECT_DOUBLE_EQ(s.time_planned, 3100);

  s.SetTimes(5000, 1000, 1600);
  EXPECT_DOUBLE_EQ(s.time_remaining_start, 0);

  // not started
  s.SetTimes(0, -1, 1600);
  EXPECT_DOUBLE_EQ(s.time_elapsed, 0);

  s.SetTimes(0, 1000, 1600);
  s.remaining.distance = 60000;
  s.planned.distance = 75600;
  s.travelled.distance = 18000;
  s.remaining_effective.distance = -1;
  s.CalcSpeeds();
  EXPECT_DOUBLE_EQ(s.remaining.speed, 20);
  EXPECT_DOUBLE_EQ(s.planned.speed, 21);
  EXPECT_DOUBLE_EQ(s.travelled.speed, 30);
  EXPECT_DOUBLE_EQ(s.remaining_effective.speed, 0);
}

TEST(TaskSpeedEstimator, WarmUpThenIncrementalSpeeds)
{
  TaskStats stats = FreshStats();
  TaskSpeedEstimator estimator;
  estimator.Reset(stats.total);

  // nothing during the first 15 s of the segment
  for (double t = 1001; t <= 1016; ++t) {
    SetProgress(stats.total, t);
    stats.total.CalcSpeeds();
    estimator.Update(stats.total, t);
    EXPECT_DOUBLE_EQ(stats.total.remaining.speed_incremental, 0) << t;
    EXPECT_DOUBLE_EQ(stats.total.travelled.speed_incremental, 0) << t;
  }

  for (double t = 1017; t <= 2000; ++t) {
    SetProgress(stats.total, t);
    stats.total.CalcSpeeds();
    estimator.Update(stats.total, t);
  }

  // shrinking and growing figures both give positive speeds (difference filter gain 1.0345)
  EXPECT_NEAR(stats.total.remaining.speed_incremental, 30 * 1.0345, 0.1);
  EXPECT_NEAR(stats.total.remaining_effective.speed_incremental, 30 * 1.0345, 0.1);
  EXPECT_NEAR(stats.total.travelled.speed_incremental, 30 * 1.0345, 0.1);
  EXPECT_NEAR(stats.total.planned.speed_incremental, 0, 0.01);
  EXPECT_NEAR(stats.total.vario, 0, 1e-9);
}

TEST(TaskSpeedEstimator, GapsAndUnsolvedLegsReset)
{
  TaskStats stats = FreshStats();
  TaskSpeedEstimator estimator;
  estimator.Reset(stats.total);

  double t = 1001;
  for (; t <= 1500; ++t) {
    SetProgress(stats.total, t);
    estimator.Update(stats.total, t);
  }
  ASSERT_GT(stats.total.remaining.speed_incremental, 25);

  // more than 60 s since the last sample
  t += 61;
  SetProgress(stats.total, t);
  estimator.Update(stats.total, t);
  EXPECT_DOUBLE_EQ(stats.total.remaining.speed_incremental, 0);
  EXPECT_DOUBLE_EQ(stats.total.travelled.speed_incremental, 0);

  for (unsigned i = 0; i < 100; ++i, ++t) {
    SetProgress(stats.total, t);
    estimator.Update(stats.total, t);
  }
  ASSERT_GT(stats.total.remaining_effective.speed_incremental, 10);

  // an unsolved remaining leg resets the effective figure and the vario, not the others
  stats.total.solution_remaining.validity = GlideResult::Validity::NotSolved;
  estimator.Update(stats.total, ++t);
  EXPECT_DOUBLE_EQ(stats.total.remaining_effective.speed_incremental, 0);
  EXPECT_DOUBLE_EQ(stats.total.vario, 0);
  EXPECT_GT(stats.total.remaining.speed_incremental, 10);

  // an unknown distance resets its figure
  stats.total.remaining.distance = -1;
  estimator.Update(stats.total, ++t);
  EXPECT_DOUBLE_EQ(stats.total.remaining.speed_incremental, 0);
}

TEST(TaskSpeedEstimator, VarioOfTheRemainingSolution)
{
  TaskStats stats = FreshStats();
  TaskSpeedEstimator estimator;
  estimator.Reset(stats.total);

  for (double t = 1001; t <= 1600; ++t) {
    SetProgress(stats.total, t);
    // the altitude difference improves by 1 m/s
    stats.total.solution_remaining.altitude_difference = t - 1000;
    estimator.Update(stats.total, t);
  }
  EXPECT_NEAR(stats.total.vario, 1.0345, 0.01);
}

TEST(TaskWindowSpeed, SampleClock)
{
  struct Case {
    double step;
    bool reset;
    bool sample;
  };
  const Case cases[] = {
    {30, false, false},
    {59, false, true},
    {14400, false, true},
    {14401, true, false},
    {-180, false, false},
    {-181, true, false},
  };

  for (const auto &c : cases) {
    TaskStats stats = FreshStats();
    stats.task_valid = true;
    stats.start.time = 900;
    TaskWindowSpeed window;
    window.Reset(stats.window);

    // two samples a minute apart make a window of 60 s
    stats.total.travelled.distance = 0;
    window.Update(stats, 1000);
    stats.total.travelled.distance = 1800;
    window.Update(stats, 1060);
    stats.total.travelled.distance = 3600;
    window.Update(stats, 1120);
    ASSERT_DOUBLE_EQ(stats.window.duration, 60) << c.step;
    ASSERT_DOUBLE_EQ(stats.window.speed, 30) << c.step;

    stats.total.travelled.distance = 3600 + 30 * std::max(c.step, 0.);
    window.Update(stats, 1120 + c.step);

    if (c.reset)
      EXPECT_DOUBLE_EQ(stats.window.duration, -1) << c.step;
    else if (c.sample)
      EXPECT_DOUBLE_EQ(stats.window.duration, 60 + c.step) << c.step;
    else
      EXPECT_DOUBLE_EQ(stats.window.duration, 60) << c.step;
  }
}

TEST(TaskWindowSpeed, TaskStates)
{
  TaskStats stats = FreshStats();
  stats.task_valid = true;
  stats.start.time = 0;
  TaskWindowSpeed window;
  window.Reset(stats.window);

  // 70 samples, one a minute, at 25 m/s: the ring keeps the last 60
  for (unsigned i = 0; i <= 70; ++i) {
    stats.total.travelled.distance = 25. * 60 * i;
    window.Update(stats, 1000 + 60. * i);
  }
  EXPECT_DOUBLE_EQ(stats.window.duration, 59 * 60);
  EXPECT_DOUBLE_EQ(stats.window.distance, 25. * 59 * 60);
  EXPECT_DOUBLE_EQ(stats.window.speed, 25);

  // a finished task keeps its window; an unknown time changes nothing
  stats.task_finished = true;
  window.Update(stats, 1000 + 60. * 80);
  EXPECT_DOUBLE_EQ(stats.window.speed, 25);
  stats.task_finished = false;
  window.Update(stats, -1);
  EXPECT_DOUBLE_EQ(stats.window.speed, 25);

  // an invalid or not started task clears it
  stats.start.time = -1;
  window.Update(stats, 1000 + 60. * 81);
  EXPECT_DOUBLE_EQ(stats.window.duration, -1);
}

TEST(TaskInstantSpeed, SpeedMadeGood)
{
  AircraftState state;
  state.Reset();
  state.ground_speed = 40;
  state.track = Angle::Degrees(60);

  TaskStats stats = FreshStats();
  TaskInstantSpeed inst;
  inst.Reset(stats);

  const GlidePolar mc0(0);
  inst.Update(stats, state, mc0);
  EXPECT_DOUBLE_EQ(stats.inst_speed_fast, -1);
  EXPECT_DOUBLE_EQ(stats.inst_speed_slow, -1);

  stats.total.solution_remaining = ValidSolution(1000);
  stats.current_leg.solution_remaining = ValidSolution(1000);
  stats.current_leg.solution_remaining.vector = GeoVector(1000, Angle::Zero());

  // mc 0: the ground speed along the leg, 40 · cos 60°
  for (unsigned i = 0; i < 3000; ++i)
    inst.Update(stats, state, mc0);
  EXPECT_NEAR(stats.inst_speed_fast, 20, 1e-6);
  EXPECT_NEAR(stats.inst_speed_slow, 20, 1e-3);

  // climbing at 2 m/s with mc 1: b = w / (w + S), a climb is worth a glide at v_opt
  inst.Reset(stats);
  const GlidePolar mc1(1);
  state.vario = 2;
  const double b = 2 / (2 + 1.1322470731724488);
  for (unsigned i = 0; i < 3000; ++i)
    inst.Update(stats, state, mc1);
  EXPECT_NEAR(stats.inst_speed_fast, 44.178095 * b + (1 - b) * 20, 1e-5);

  // sinking at 1 m/s: e = r / (r − 1) = 0.5 of the speed is spent on the climb to come
  inst.Reset(stats);
  state.vario = -1;
  for (unsigned i = 0; i < 3000; ++i)
    inst.Update(stats, state, mc1);
  EXPECT_NEAR(stats.inst_speed_fast, 0.5 * 20, 1e-6);
}

TEST(TaskStatsComputer, ResetClearsEverything)
{
  TaskStats stats = FreshStats();
  TaskStatsComputer computer;
  computer.Reset(stats);

  stats.task_valid = true;
  stats.start.time = 1000;
  for (double t = 1001; t <= 1300; ++t) {
    SetProgress(stats.total, t);
    SetProgress(stats.current_leg, t);
    computer.ComputeSpeeds(stats, t);
  }
  EXPECT_GT(stats.total.remaining.speed_incremental, 20);
  EXPECT_NEAR(stats.total.travelled.speed, 30, 1e-9);
  EXPECT_GT(stats.window.duration, 0);

  computer.Reset(stats);
  EXPECT_DOUBLE_EQ(stats.window.duration, -1);
  EXPECT_DOUBLE_EQ(stats.total.remaining.distance, -1);

  // after a reset the warm-up check runs again: the first fix only restarts the estimators
  SetProgress(stats.total, 1301);
  stats.total.remaining.speed = 0;
  computer.ComputeSpeeds(stats, 1301);
  EXPECT_DOUBLE_EQ(stats.total.remaining.speed_incremental, 0);
}
