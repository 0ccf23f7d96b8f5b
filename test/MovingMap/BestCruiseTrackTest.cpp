#include "MovingMap/BestCruiseTrack.hpp"
#include "FlightData/DerivedInfo.hpp"

#include <gtest/gtest.h>

namespace {

DerivedInfo
Gliding()
{
  DerivedInfo calculated;
  calculated.Reset();
  calculated.circling.turn_mode = CirclingMode::CRUISE;
  calculated.task_stats.task_valid = true;
  GlideResult &solution = calculated.task_stats.current_leg.solution_remaining;
  solution.validity = GlideResult::Validity::Valid;
  solution.vector.distance = 12000;
  solution.vector.bearing = Angle::Degrees(90);
  solution.cruise_track_bearing = Angle::Degrees(80);
  return calculated;
}

} // namespace

TEST(BestCruiseTrack, ShownOnlyWhenGlidingOnASolvedLeg)
{
  EXPECT_TRUE(ShowsBestCruiseTrack(Gliding()));

  struct Case {
    const char *what;
    void (*change)(DerivedInfo &);
  } const cases[] = {
    {"climbing", [](DerivedInfo &c) {
      c.circling.turn_mode = CirclingMode::CLIMB; }},
    {"no valid task", [](DerivedInfo &c) {
      c.task_stats.task_valid = false; }},
    {"wind too strong", [](DerivedInfo &c) {
      c.task_stats.current_leg.solution_remaining.validity =
        GlideResult::Validity::WindTooStrong; }},
    {"not solved", [](DerivedInfo &c) {
      c.task_stats.current_leg.solution_remaining.validity =
        GlideResult::Validity::NotSolved; }},
    {"at the point", [](DerivedInfo &c) {
      c.task_stats.current_leg.solution_remaining.vector.distance = 0.005; }},
  };
  for (const auto &c : cases) {
    DerivedInfo calculated = Gliding();
    c.change(calculated);
    EXPECT_FALSE(ShowsBestCruiseTrack(calculated)) << c.what;
  }

  /* circling that is not yet a climb still shows it */
  DerivedInfo possible = Gliding();
  possible.circling.turn_mode = CirclingMode::POSSIBLE_CLIMB;
  EXPECT_TRUE(ShowsBestCruiseTrack(possible));
}
