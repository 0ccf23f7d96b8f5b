#include "GlideComputer/MergeThread.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "support/ReplayHarness.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct RecordingTrail final : TrailVarioSink {
  std::vector<std::pair<unsigned, double>> samples;

  void AddVarioSample(unsigned time, double vario) noexcept override {
    samples.emplace_back(time, vario);
  }
};

} // namespace

TEST(MergeThread, TrailVarioSamplesOnlyWhileFlying)
{
  struct Case {
    const char *name;
    bool trail, flying;
    std::size_t expected;
  };
  static constexpr Case cases[] = {
    /* the first fix has no vario yet */
    {"flying", true, true, 9},
    {"on the ground", true, false, 0},
    {"no trace recorder", false, true, 0},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DeviceBlackboard blackboard;
    RecordingTrail trail;
    MergeThread merge(blackboard, nullptr, c.trail ? &trail : nullptr);
    {
      const std::lock_guard lock{blackboard.mutex};
      blackboard.SetCalculated().flight.flying = c.flying;
    }

    SyntheticFlight flight(GeoPoint::FromDegrees(7, 51), 1000, 36000);
    flight.Move(10, 30, 2);
    for (const auto &r : flight.records) {
      *blackboard.LockReplayData() = r;
      merge.ReplayMerge();
    }

    EXPECT_EQ(trail.samples.size(), c.expected);
    if (!trail.samples.empty()) {
      EXPECT_EQ(trail.samples.back().first, 36010u);
      /* the GPS vario of a 2 m/s climb, no polar sink known */
      EXPECT_NEAR(trail.samples.back().second, 2, 1e-6);
    }
  }
}

TEST(MergeThread, VarioFilterFollowsTheBruttoVario)
{
  DeviceBlackboard blackboard;
  auto steady = std::chrono::steady_clock::time_point{std::chrono::hours(10)};
  MergeThread merge(blackboard, nullptr, nullptr, [&] { return steady; });

  SyntheticFlight flight(GeoPoint::FromDegrees(7, 51), 1000, 36000);
  flight.Move(1, 30, 0).Move(20, 30, 3);

  unsigned outputs = 0;
  double previous = 0;
  for (auto r : flight.records) {
    /* a 4 s time constant from the instrument */
    r.settings.aux_value_b = 4;
    r.settings.aux_value_b_available.Update(r.clock);
    *blackboard.LockReplayData() = r;
    steady += std::chrono::seconds(1);
    merge.ReplayMerge();

    const std::lock_guard lock{blackboard.mutex};
    const MoreData &basic = blackboard.Basic();
    if (!basic.filtered_brutto_vario_available)
      continue;
    ++outputs;
    /* rises towards 3 m/s, never past it */
    EXPECT_GE(basic.filtered_brutto_vario, previous - 1e-9);
    EXPECT_LE(basic.filtered_brutto_vario, 3 + 1e-9);
    previous = basic.filtered_brutto_vario;
  }

  EXPECT_GT(outputs, 15u);
  /* after 20 s, five time constants: within 1 % */
  EXPECT_NEAR(previous, 3, 0.05);
}

TEST(MergeThread, BankAndSinkComeFromTheCalculatedRecord)
{
  struct Case {
    const char *name;
    bool flying;
    double turn_rate, sink_rate;
    double expected_g, expected_netto;
  };
  const double circling_g = 1 / std::cos(std::atan(0.3 * 30 / 9.81));
  const Case cases[] = {
    {"straight, no sink known", true, 0, 0, 1, 2},
    {"circling and sinking", true, 0.3, -1.5, circling_g, 3.5},
    /* on the ground no attitude is estimated */
    {"on the ground", false, 0.3, -1.5, -1, 3.5},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    DeviceBlackboard blackboard;
    MergeThread merge(blackboard, nullptr, nullptr);
    {
      const std::lock_guard lock{blackboard.mutex};
      /* without a polar the merge takes the calculated sink rate */
      blackboard.SetComputerSettings().polar.glide_polar_task =
        GlidePolar::Invalid();
      DerivedInfo &calculated = blackboard.SetCalculated();
      calculated.flight.flying = c.flying;
      calculated.circling.turn_rate_heading = c.turn_rate;
      calculated.sink_rate = c.sink_rate;
    }

    SyntheticFlight flight(GeoPoint::FromDegrees(7, 51), 1000, 36000);
    flight.Airspeed(true).Move(5, 30, 2);
    for (const auto &r : flight.records) {
      *blackboard.LockReplayData() = r;
      merge.ReplayMerge();
    }

    const std::lock_guard lock{blackboard.mutex};
    const MoreData &basic = blackboard.Basic();
    EXPECT_NEAR(basic.netto_vario, c.expected_netto, 1e-6);
    if (c.expected_g < 0) {
      EXPECT_FALSE(basic.acceleration.available);
    } else {
      ASSERT_TRUE(basic.acceleration.available);
      EXPECT_NEAR(basic.acceleration.g_load, c.expected_g, 1e-6);
    }
  }
}
