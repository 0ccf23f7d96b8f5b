#include "MovingMap/TrailRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "GlideComputer/TraceRecorder.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Look/TrailLook.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TracePoint
Point(double vario, int altitude = 1000, unsigned time = 0)
{
  TracePoint p = TracePoint::None();
  p.vario = std::int16_t(std::lround(vario * 256));
  p.altitude = std::int16_t(altitude);
  p.time = time;
  return p;
}

void
FeedFix(TraceRecorder &recorder, double time, double lat_deg, double vario)
{
  ContestSettings settings;
  settings.SetDefaults();
  MoreData basic;
  basic.Reset();
  basic.time = time;
  basic.time_available.Update(time);
  basic.location = GeoPoint(Angle::Degrees(8), Angle::Degrees(lat_deg));
  basic.location_available.Update(time);
  basic.gps_altitude = 1000;
  basic.gps_altitude_available.Update(time);
  basic.nav_altitude = 1000;
  basic.netto_vario = vario;
  basic.brutto_vario = vario;

  DerivedInfo calculated;
  calculated.Reset();
  calculated.flight.flying = true;
  recorder.Update(settings, basic, calculated);
}

WindowProjection
View(double lat_deg, double scale = 0.05)
{
  WindowProjection p;
  p.SetScreenSize({400, 300});
  p.SetScreenOrigin({200, 150});
  p.SetGeoLocation(GeoPoint(Angle::Degrees(8), Angle::Degrees(lat_deg)));
  p.SetScale(scale);
  p.UpdateScreenBounds();
  return p;
}

} // namespace

TEST(TrailColourRamp, ClimbAndAltitudeIndexes)
{
  /* a trace climbing at 10 m/s and sinking at 8: both bounds clamp */
  const std::vector<TracePoint> climb{Point(10), Point(-8), Point(0)};
  const auto ramp = TrailColourRamp::FromTrace(climb, false);
  struct Case { double value; unsigned index; };
  for (const Case c : {Case{0, 7}, Case{-5, 0}, Case{-12, 0}, Case{7.5, 14},
                       Case{20, 14}, Case{-2.5, 3}, Case{3.75, 11}})
    EXPECT_EQ(ramp.Index(c.value), c.index) << c.value;

  /* a gentle trace keeps the narrow bounds: 0.75 m/s is already the top */
  const std::vector<TracePoint> gentle{Point(0.2), Point(-0.1)};
  const auto narrow = TrailColourRamp::FromTrace(gentle, false);
  EXPECT_EQ(narrow.Index(0.75), 14u);
  EXPECT_EQ(narrow.Index(-2), 0u);

  /* altitudes within 500..1000 m use the fixed bounds */
  const std::vector<TracePoint> low{Point(0, 600), Point(0, 900)};
  const auto alt = TrailColourRamp::FromTrace(low, true);
  EXPECT_DOUBLE_EQ(alt.min, 500);
  EXPECT_DOUBLE_EQ(alt.max, 1000);
  EXPECT_EQ(alt.Index(500), 0u);
  EXPECT_EQ(alt.Index(750), 7u);
  EXPECT_EQ(alt.Index(1000), 14u);
  EXPECT_EQ(alt.Index(2000), 14u);

  const std::vector<TracePoint> high{Point(0, 300), Point(0, 1700)};
  const auto wide = TrailColourRamp::FromTrace(high, true);
  EXPECT_DOUBLE_EQ(wide.min, 300);
  EXPECT_DOUBLE_EQ(wide.max, 1700);
}

TEST(TrailProfile, SamplesOfOneTimeAreSpreadEvenly)
{
  /* three samples at t=110 in the segment 100..120, one at 115 */
  const std::vector<TrailVarioSample> samples{
    {90, 9}, {110, 1}, {110, 2}, {110, 3}, {115, 4}, {125, 5}};
  std::size_t cursor = 0;
  std::vector<TrailProfileEntry> profile;
  BuildTrailProfile(samples, cursor, 100, -1, 120, -2, profile);

  ASSERT_EQ(profile.size(), 6u);
  EXPECT_DOUBLE_EQ(profile.front().position, 0);
  EXPECT_DOUBLE_EQ(profile.front().value, -1);
  /* between the start (0) and the next distinct position (0.75) */
  EXPECT_DOUBLE_EQ(profile[1].position, 0.75 / 4);
  EXPECT_DOUBLE_EQ(profile[2].position, 0.75 / 2);
  EXPECT_DOUBLE_EQ(profile[3].position, 0.75 * 3 / 4);
  EXPECT_DOUBLE_EQ(profile[4].position, 0.75);
  EXPECT_DOUBLE_EQ(profile[4].value, 4);
  EXPECT_DOUBLE_EQ(profile.back().position, 1);
  EXPECT_DOUBLE_EQ(profile.back().value, -2);
  /* the cursor stops at the first sample of the next segment */
  EXPECT_EQ(cursor, 5u);

  EXPECT_DOUBLE_EQ(TrailProfileValue(profile, 0.75), 4);
  EXPECT_DOUBLE_EQ(TrailProfileValue(profile, 0.875), 1);
  EXPECT_DOUBLE_EQ(TrailProfileValue(profile, 2), -2);

  /* no time between the ends: no profile */
  BuildTrailProfile(samples, cursor, 130, 0, 130, 0, profile);
  EXPECT_TRUE(profile.empty());
}

TEST(TrailRenderer, LoadsIncrementallyAndOnlyWhatChanged)
{
  TrailLook look;
  look.Initialise(0, true);
  TraceRecorder recorder(false);
  for (unsigned i = 0; i < 30; ++i)
    FeedFix(recorder, 1000 + i * 10, 47 + i * 0.001, 1.0);

  TrailRenderer renderer(look);
  const auto view = View(47.015);

  /* "Long" on a flight younger than an hour: every point since 0 */
  const auto filter = TrailTraceFilter::Make(view, 1290 - 3600.);
  EXPECT_EQ(filter.min_time, 0u);
  ASSERT_TRUE(renderer.LoadVisibleTrace(recorder, filter));
  ASSERT_FALSE(renderer.GetVisibleTrace().empty());
  EXPECT_EQ(renderer.GetVisibleTrace().front().time, 1000u);
  EXPECT_EQ(renderer.GetVisibleTrace().back().time, 1290u);
  EXPECT_EQ(renderer.GetCounters().copies, 1u);

  /* unchanged trace and view: nothing copied again */
  ASSERT_TRUE(renderer.LoadVisibleTrace(recorder, filter));
  EXPECT_EQ(renderer.GetCounters().copies, 1u);
  EXPECT_EQ(renderer.GetCounters().appends, 0u);

  /* a new fix is appended, not copied whole */
  FeedFix(recorder, 1300, 47.03, 2.0);
  ASSERT_TRUE(renderer.LoadVisibleTrace(recorder, filter));
  EXPECT_EQ(renderer.GetCounters().copies, 1u);
  EXPECT_EQ(renderer.GetCounters().appends, 1u);
  EXPECT_EQ(renderer.GetVisibleTrace().back().time, 1300u);

  /* another earliest time reloads */
  auto later = filter;
  later.min_time = 1100;
  ASSERT_TRUE(renderer.LoadVisibleTrace(recorder, later));
  EXPECT_EQ(renderer.GetCounters().copies, 2u);
  EXPECT_GE(renderer.GetVisibleTrace().front().time, 1100u);

  /* a view far away sees nothing */
  EXPECT_FALSE(renderer.LoadVisibleTrace(
    recorder, TrailTraceFilter::Make(View(50), 1100)));
}

TEST(TrailRenderer, ThinsByResolution)
{
  TrailLook look;
  look.Initialise(0, true);
  TraceRecorder recorder(false);
  for (unsigned i = 0; i < 30; ++i)
    FeedFix(recorder, 1000 + i * 10, 47 + i * 0.001, 1.0);

  TrailRenderer renderer(look);
  /* 3 pixels at 0.001 px/m are 3 km: the 111 m steps thin out */
  ASSERT_TRUE(renderer.LoadVisibleTrace(
    recorder, TrailTraceFilter::Make(View(47.015, 0.001), 0)));
  const auto &v = renderer.GetVisibleTrace();
  EXPECT_LT(v.size(), 5u);
  EXPECT_EQ(v.back().time, 1290u);
  EXPECT_EQ(v.front().time, 1000u);
}

TEST(TrailReduce, DropsRepeatsAndStraightRuns)
{
  std::vector<PixelPoint> v;
  for (PixelPoint p : {PixelPoint{0, 0}, PixelPoint{0, 0}, PixelPoint{10, 0},
                       PixelPoint{20, 0}, PixelPoint{20, 10},
                       PixelPoint{21, 1}})
    ReduceTrailPoint(v, p);
  /* the repeat goes; (20,0) replaces (10,0) on the straight run; (21,1)
     lies within a pixel of (20,0) and replaces (20,10) */
  EXPECT_EQ(v, (std::vector<PixelPoint>{{0, 0}, {20, 0}, {21, 1}}));
}

/* Straight pieces collapse to their ends; corners of a pixel or more,
   turns back and returns to a point stay; each point dropped lies
   within half a pixel of the piece kept over it. */
TEST(TrailThinning, StraightPiecesOnly)
{
  struct Case {
    const char *what;
    std::vector<PixelPoint> in, out;
  };
  const Case cases[] = {
    {"two points", {{0, 0}, {5, 5}}, {{0, 0}, {5, 5}}},
    {"rounded straight line", {{0, 0}, {3, 1}, {7, 2}, {10, 3}},
     {{0, 0}, {10, 3}}},
    {"stair steps of a shallow line",
     {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}},
     {{0, 0}, {7, 3}}},
    {"corner of a pixel", {{0, 0}, {10, 0}, {20, 2}},
     {{0, 0}, {10, 0}, {20, 2}}},
    {"square corners", {{0, 0}, {10, 0}, {10, 10}, {20, 10}},
     {{0, 0}, {10, 0}, {10, 10}, {20, 10}}},
    {"turn back on the line", {{0, 0}, {10, 0}, {5, 0}},
     {{0, 0}, {10, 0}, {5, 0}}},
    {"back to the start", {{0, 0}, {5, 0}, {0, 0}}, {{0, 0}, {5, 0}, {0, 0}}},
    /* each step is nearly straight, the whole is not */
    {"gentle curve", {{0, 0}, {4, 0}, {8, 1}, {12, 2}, {16, 4}},
     {{0, 0}, {8, 1}, {16, 4}}},
  };

  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PixelPoint> v = c.in;
    v.resize(ThinStraightTrail(v.data(), v.size()));
    EXPECT_EQ(v, c.out);

    /* the same on the 16-bit points the ribbons take */
    std::vector<BulkPixelPoint> b;
    for (const PixelPoint &p : c.in)
      b.emplace_back(std::int16_t(p.x), std::int16_t(p.y));
    b.resize(ThinStraightTrail(b.data(), b.size()));
    ASSERT_EQ(b.size(), c.out.size());
    for (std::size_t i = 0; i < b.size(); ++i)
      EXPECT_EQ(PixelPoint(b[i].x, b[i].y), c.out[i]) << i;

    /* every input point lies on the kept polyline within half a pixel */
    for (const PixelPoint &p : c.in) {
      double best = 1e9;
      for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const double ax = v[i].x, ay = v[i].y;
        const double dx = v[i + 1].x - ax, dy = v[i + 1].y - ay;
        const double d2 = dx * dx + dy * dy;
        const double t = d2 > 0
          ? std::clamp(((p.x - ax) * dx + (p.y - ay) * dy) / d2, 0., 1.)
          : 0.;
        best = std::min(best, std::hypot(p.x - ax - t * dx,
                                         p.y - ay - t * dy));
      }
      EXPECT_LE(best, 0.5) << p.x << "," << p.y;
    }
  }
}
