#include "GlideComputer/TraceRecorder.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <gtest/gtest.h>

namespace {

std::vector<float>
Varios(const std::vector<TrailVarioSample> &v)
{
  std::vector<float> out;
  for (const auto &s : v)
    out.push_back(s.vario);
  return out;
}

void
FeedFix(TraceRecorder &recorder, const ContestSettings &settings, double time,
        double lat_deg, double altitude, bool flying = true)
{
  MoreData basic;
  basic.Reset();
  basic.time = time;
  basic.time_available.Update(time);
  basic.location = GeoPoint(Angle::Degrees(8), Angle::Degrees(lat_deg));
  basic.location_available.Update(time);
  basic.gps_altitude = altitude;
  basic.gps_altitude_available.Update(time);
  basic.nav_altitude = altitude;
  basic.netto_vario = 1.5;

  DerivedInfo calculated;
  calculated.flight.flying = flying;
  recorder.Update(settings, basic, calculated);
}

ContestSettings
Settings(bool enable)
{
  ContestSettings s;
  s.SetDefaults();
  s.enable = enable;
  return s;
}

} // namespace

TEST(TraceRecorder, VarioSamplesKeepOnlySignificantChanges)
{
  TraceRecorder recorder(false);
  recorder.AddVarioSample(100, 0.02);
  recorder.AddVarioSample(101, 0.04);   /* within the band: dropped */
  recorder.AddVarioSample(102, 0.06);   /* leaves the band */
  recorder.AddVarioSample(103, 0.1);    /* same side, < 0.05 apart: dropped */
  recorder.AddVarioSample(104, -0.03);  /* other side of 0 */
  recorder.AddVarioSample(105, 1.0);
  EXPECT_EQ(Varios(recorder.GetRingSamples()),
            (std::vector<float>{0.02f, 0.06f, -0.03f, 1.0f}));
}

TEST(TraceRecorder, ClockGoingBackEmptiesRingAndArchive)
{
  TraceRecorder recorder(false);
  const auto settings = Settings(true);
  FeedFix(recorder, settings, 1000, 47, 1000);
  for (unsigned t = 1000; t < 1010; ++t)
    recorder.AddVarioSample(t, (t % 2) ? 1.0 : -1.0);
  FeedFix(recorder, settings, 1010, 47.01, 1000);
  EXPECT_EQ(recorder.GetArchive().size(), 10u);

  recorder.AddVarioSample(900, 2.0);
  EXPECT_TRUE(recorder.GetArchive().empty());
  EXPECT_EQ(Varios(recorder.GetRingSamples()), (std::vector<float>{2.0f}));
}

TEST(TraceRecorder, RingDropsTheOldestWhenFull)
{
  TraceRecorder recorder(false);
  for (unsigned t = 0; t < 600; ++t)
    recorder.AddVarioSample(t, (t % 2) ? 1.0 : -1.0);
  const auto ring = recorder.GetRingSamples();
  ASSERT_EQ(ring.size(), TraceRecorder::RING_SIZE - 1);
  EXPECT_EQ(ring.front().time, 600u - 511);
  EXPECT_EQ(ring.back().time, 599u);
}

TEST(TraceRecorder, CopySamplesSinceJoinsArchiveAndRing)
{
  TraceRecorder recorder(false);
  const auto settings = Settings(true);
  FeedFix(recorder, settings, 1000, 47, 1000);
  for (unsigned t = 1000; t < 1020; ++t)
    recorder.AddVarioSample(t, (t % 2) ? 1.0 : -1.0);
  FeedFix(recorder, settings, 1010, 47.01, 1000);

  /* the archive holds 1000..1009, the ring 1000..1019 */
  std::vector<TrailVarioSample> copy;
  {
    const auto lock = recorder.Lock();
    recorder.CopySamplesSince(1005, copy);
  }
  ASSERT_EQ(copy.size(), 15u);
  for (unsigned i = 0; i < copy.size(); ++i)
    EXPECT_EQ(copy[i].time, 1005 + i);
}

TEST(TraceRecorder, UpdateNeedsFlightAndFeedsTheContestTraces)
{
  struct Case {
    bool flying;
    bool enable;
    unsigned full, contest;
  };
  for (const auto &c : {Case{false, true, 0, 0}, Case{true, false, 5, 0},
                        Case{true, true, 5, 5}}) {
    TraceRecorder recorder(false);
    const auto settings = Settings(c.enable);
    for (unsigned i = 0; i < 5; ++i)
      FeedFix(recorder, settings, 1000 + 10 * i, 47 + i * 0.01, 800 + i, c.flying);
    EXPECT_EQ(recorder.GetFullTrace().size(), c.full);
    EXPECT_EQ(recorder.GetContestTrace().size(), c.contest);
    EXPECT_EQ(recorder.GetSprintTrace().size(), c.contest);
  }

  TraceRecorder recorder(false);
  FeedFix(recorder, Settings(true), 1000.7, 47, 1234.6);
  const TracePoint &p = recorder.GetFullTrace().back();
  EXPECT_EQ(p.time, 1000u);
  EXPECT_EQ(p.altitude, 1235);
  EXPECT_EQ(p.vario, 384);
  EXPECT_EQ(p.drift_factor, CalculateDriftFactor(1234.6));
  EXPECT_GT(p.drift_factor, 250);

  recorder.Reset();
  EXPECT_TRUE(recorder.GetFullTrace().empty());
  EXPECT_TRUE(recorder.GetContestTrace().empty());
}

TEST(TraceRecorder, CountLimit)
{
  const auto make = [](unsigned n) {
    std::vector<TracePoint> v;
    for (unsigned i = 0; i < n; ++i) {
      TracePoint p = TracePoint::None();
      p.time = 1000 + i;
      v.push_back(p);
    }
    return v;
  };

  /* 1000 points to 100: the newest 75 whole, every 39th older one */
  auto points = make(1000);
  LimitTraceCount(points, 100, 0);
  ASSERT_EQ(points.size(), 100u);
  for (unsigned i = 0; i < 24; ++i)
    EXPECT_EQ(points[i].time, 1000 + 39 * i);
  EXPECT_EQ(points[24].time, 1000u + 924);
  for (unsigned i = 0; i < 75; ++i)
    EXPECT_EQ(points[25 + i].time, 1000 + 925 + i);

  /* within the limit, or a limit below 2: unchanged */
  points = make(50);
  LimitTraceCount(points, 100, 0);
  EXPECT_EQ(points.size(), 50u);
  LimitTraceCount(points, 1, 0);
  EXPECT_EQ(points.size(), 50u);

  /* too small for a whole newest part: the whole list is decimated */
  points = make(10);
  LimitTraceCount(points, 3, 0);
  EXPECT_EQ(points.size(), 3u);
  EXPECT_EQ(points.front().time, 1000u);
  EXPECT_EQ(points.back().time, 1009u);
}
