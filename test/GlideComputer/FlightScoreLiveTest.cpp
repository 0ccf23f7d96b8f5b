#include "FlightData/DerivedInfo.hpp"
#include "support/ReplayHarness.hpp"

#include <gtest/gtest.h>

/* the idle step scores the flight for the log book while it is on */
TEST(FlightScoreLive, IdleStepScoresUnderTheLogBookSwitch)
{
  SyntheticFlight flight(GeoPoint::FromDegrees(11.5, 47.7), 600, 36000);
  flight.Stand(60).GroundRoll(15, 20).AeroTow(300, 30, 2).Glide(900, 30, 0.5)
    .Landing(20, 60);

  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    ComputerSettings settings = ReplayRig::WithoutContest();
    settings.logger.enable_flight_logger = on;
    ReplayRig rig(settings);

    double release = -1;
    for (const auto &r : flight.records) {
      rig.Feed(r);
      if (rig.Calculated().flight.release_time >= 0)
        release = rig.Calculated().flight.release_time;
    }

    const FlightScore &score = rig.Calculated().flight_score;
    if (on) {
      ASSERT_GE(release, 0);
      EXPECT_TRUE(score.final);
      EXPECT_EQ(score.parts, 1u);
      EXPECT_DOUBLE_EQ(score.release_time, release);
      /* 900 s at 30 m/s after the release */
      EXPECT_NEAR(score.free.distance, 27000, 1500);
    } else {
      EXPECT_FALSE(score.final);
      EXPECT_EQ(score.parts, 0u);
      EXPECT_EQ(score.free.distance, 0);
    }
  }
}
