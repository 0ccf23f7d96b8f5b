#include "RecordingLogbook/GlueRecorderDownload.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "support/UiTestDriver.hpp"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

void
Feed(GlueRecorderDownload &glue, UIBlackboard &blackboard, bool flying,
     bool replay = false)
{
  MoreData basic;
  basic.Reset();
  basic.gps.replay = replay;
  blackboard.SetCalculated().flight.flying = flying;
  glue.OnCalculatedUpdate(basic, blackboard.Calculated());
}

} // namespace

/* two minutes after a landing the recorders are asked; a take-off
   before that cancels it, replayed fixes change nothing */
TEST(GlueRecorderDownload, LandingStartsTheWaitTakeoffCancelsIt)
{
  UiTest::Driver ui;
  UIBlackboard blackboard;
  blackboard.SetComputerSettings().SetDefaults();
  blackboard.SetCalculated().Reset();
  GlueRecorderDownload glue(blackboard, nullptr);

  Feed(glue, blackboard, true);
  EXPECT_FALSE(glue.IsWaiting());
  Feed(glue, blackboard, false);
  EXPECT_TRUE(glue.IsWaiting());

  /* a take-off within the 120 s */
  ui.AdvanceNow(60s);
  ui.Drain();
  Feed(glue, blackboard, true);
  EXPECT_FALSE(glue.IsWaiting());

  /* a replayed landing is not one */
  Feed(glue, blackboard, false, true);
  EXPECT_FALSE(glue.IsWaiting());

  /* the real one: the timer runs out; without devices nothing happens */
  Feed(glue, blackboard, false);
  ASSERT_TRUE(glue.IsWaiting());
  ui.AdvanceNow(121s);
  ui.Drain();
  EXPECT_FALSE(glue.IsWaiting());
}
