#include "AirspaceTestUtil.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Geodata/Airspace/InterceptPerformance.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "TaskGlide/AircraftState.hpp"
#include "TaskGlide/AircraftStateFilter.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideResult.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace AirspaceTest;

namespace {

const GeoPoint CENTER = FromDegrees(47, 8);

/** A circle of 5 km between 1000 m and 2000 m. */
const AirspaceCircle &
Band()
{
  static const auto circle = [] {
    auto c = std::make_shared<AirspaceCircle>(CENTER, 5000);
    c->SetProperties("Band", "", AirspaceClass::RESTRICTED, AirspaceClass::OTHER,
                     AirspaceAltitude::MSL(1000), AirspaceAltitude::MSL(2000));
    return c;
  }();
  return *circle;
}

AircraftState
At(const GeoPoint &location, double altitude)
{
  AircraftState s;
  s.Reset();
  s.location = location;
  s.altitude = altitude;
  s.altitude_agl = altitude - 300;
  return s;
}

GeoPoint
West(double metres)
{
  return FindLatitudeLongitude(CENTER, Angle::Degrees(270), metres);
}

} // namespace

TEST(InterceptPerformance, Sources)
{
  const GlidePolar polar(1.5);
  const auto p = InterceptPerformance::FromGlidePolar(polar);
  EXPECT_EQ(p.tolerance, 0);
  EXPECT_EQ(p.cruise_speed, polar.GetVBestLD());
  EXPECT_EQ(p.cruise_descent, polar.GetSBestLD());
  EXPECT_EQ(p.max_descent, polar.GetSMax());
  EXPECT_EQ(p.max_climb, 1.5);
  EXPECT_EQ(p.max_speed, polar.GetVMax());

  const auto f = InterceptPerformance::Fallback();
  EXPECT_EQ(f.tolerance, 0);
  EXPECT_EQ(f.cruise_speed, 30);
  EXPECT_EQ(f.cruise_descent, 2);
  EXPECT_EQ(f.max_descent, 2);
  EXPECT_EQ(f.max_climb, 10);
  EXPECT_EQ(f.max_speed, 30);

  /* the task leg: distance over time; climbing legs climb at mc */
  struct Case {
    double distance, time, climb, glide;
    InterceptPerformance expected;
  } cases[] = {
    {20000, 1000, 300, 0, {0.001, 20, -0.3, polar.GetSBestLD(), 1.5, 20}},
    {20000, 1000, 0, 400, {0.001, 20, 0.4, polar.GetSBestLD(), 0, 20}},
    {20000, 0, 300, 400, {0.001, 1, 0, polar.GetSBestLD(), 0, 1}},
  };
  for (const auto &c : cases) {
    GlideResult leg;
    leg.Reset();
    leg.vector = GeoVector(c.distance, Angle::Zero());
    leg.time_elapsed = c.time;
    leg.height_climb = c.climb;
    leg.height_glide = c.glide;
    const auto r = InterceptPerformance::FromGlideResult(leg, polar);
    EXPECT_DOUBLE_EQ(r.tolerance, c.expected.tolerance) << c.time;
    EXPECT_DOUBLE_EQ(r.cruise_speed, c.expected.cruise_speed) << c.time;
    EXPECT_DOUBLE_EQ(r.cruise_descent, c.expected.cruise_descent) << c.time;
    EXPECT_DOUBLE_EQ(r.max_descent, c.expected.max_descent) << c.time;
    EXPECT_DOUBLE_EQ(r.max_climb, c.expected.max_climb) << c.time;
    EXPECT_DOUBLE_EQ(r.max_speed, c.expected.max_speed) << c.time;
  }

  /* the filter: climbing means negative descent */
  AircraftStateFilter filter(30);
  AircraftState s = At(CENTER, 1000);
  s.time = 0;
  filter.Reset(s);
  for (int t = 1; t <= 60; ++t) {
    s.time = t;
    s.altitude = 1000 + t;
    s.location = FindLatitudeLongitude(CENTER, Angle::Zero(), 20. * t);
    filter.Update(s);
  }
  const auto r = InterceptPerformance::FromStateFilter(filter);
  EXPECT_GT(filter.GetClimbRate(), 0.5);
  EXPECT_EQ(r.tolerance, 0.01);
  EXPECT_EQ(r.cruise_speed, filter.GetSpeed());
  EXPECT_EQ(r.max_speed, filter.GetSpeed());
  EXPECT_EQ(r.cruise_descent, -filter.GetClimbRate());
  EXPECT_EQ(r.max_descent, -filter.GetClimbRate());
  EXPECT_EQ(r.max_climb, filter.GetClimbRate());
}

/* At the aircraft's own location only the climb or descent to a limit
   counts: above the top, inside the band, below the base. */
TEST(AirspaceIntercept, AtOwnLocation)
{
  const auto fallback = InterceptPerformance::Fallback();

  struct Case {
    double altitude, time, limit;
  } cases[] = {
    /* 100 m above the top, descending at 2 m/s */
    {2100, 50, 2000},
    /* inside the band: up to the top (60 s) beats down to the base */
    {1400, 60, 2000},
    /* 300 m below the base at 10 m/s */
    {700, 30, 1000},
  };

  for (const auto &c : cases) {
    const AircraftState state = At(CENTER, c.altitude);
    const auto s = Band().InterceptSegment(state, fallback, CENTER, CENTER);
    ASSERT_TRUE(s.IsValid()) << c.altitude;
    EXPECT_NEAR(s.elapsed_time, c.time, 1e-9) << c.altitude;
    EXPECT_EQ(s.altitude, c.limit) << c.altitude;
    EXPECT_EQ(s.distance, 0);
    EXPECT_EQ(s.location, CENTER);
  }
}

/* Without the means to climb or to move, there is no solution. */
TEST(AirspaceIntercept, Unreachable)
{
  /* the polar at MacCready 0 sinks at its best speed and cannot climb */
  const GlidePolar polar(0);
  ASSERT_GT(polar.GetSBestLD(), 0);
  const auto glide = InterceptPerformance::FromGlidePolar(polar);
  const AircraftState below = At(West(10000), 800);
  EXPECT_FALSE(Band().InterceptSegment(below, glide, West(5000), CENTER).IsValid());
  EXPECT_FALSE(Band().InterceptSegment(At(CENTER, 800), glide, CENTER, CENTER).IsValid());

  /* no cruise speed: nothing at any positive distance */
  const InterceptPerformance parked{0, 0, 2, 2, 10, 30};
  for (double altitude : {800., 1500., 2100.})
    EXPECT_FALSE(Band().InterceptSegment(At(West(10000), altitude), parked,
                                         West(5000), CENTER).IsValid()) << altitude;

  /* at distance 0 the vertical part still counts */
  const auto s = Band().InterceptSegment(At(CENTER, 2100), parked,
                                         CENTER, West(4000));
  ASSERT_TRUE(s.IsValid());
  EXPECT_NEAR(s.elapsed_time, 50, 1);
  EXPECT_EQ(s.distance, 0);
  EXPECT_EQ(s.location, CENTER);
}

/* Over a path through an airspace the nearer of two crossings wins. */
TEST(AirspaceIntercept, EarliestCrossing)
{
  /* a U open to the north: a path running east crosses both prongs */
  AirspacePolygon u(std::vector<GeoPoint>{
    FromDegrees(47.00, 8.00), FromDegrees(47.10, 8.00), FromDegrees(47.10, 8.05),
    FromDegrees(47.02, 8.05), FromDegrees(47.02, 8.15), FromDegrees(47.10, 8.15),
    FromDegrees(47.10, 8.20), FromDegrees(47.00, 8.20),
  });
  u.SetProperties("U", "", AirspaceClass::DANGER, AirspaceClass::OTHER,
                  AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(3000));
  const FlatProjection projection(FromDegrees(47.05, 8.1));
  u.Project(projection);

  const GeoPoint start = FromDegrees(47.05, 7.95), end = FromDegrees(47.05, 8.25);
  const auto crossings = u.Intersects(start, end, projection);
  ASSERT_EQ(crossings.size(), 2u);

  const AircraftState state = At(start, 1500);
  const auto performance = InterceptPerformance::Fallback();
  const auto s = u.Intercept(state, end, projection, performance);
  ASSERT_TRUE(s.IsValid());
  EXPECT_EQ(s.location, crossings[0].first);
  const double d = start.EllipsoidDistance(crossings[0].first);
  EXPECT_NEAR(s.distance, d, 1e-6);
  EXPECT_NEAR(s.elapsed_time, d / 30, 1e-6);

  /* the second crossing alone takes longer */
  const auto second = u.InterceptSegment(state, performance,
                                         crossings[1].first, crossings[1].second);
  ASSERT_TRUE(second.IsValid());
  EXPECT_GT(second.elapsed_time, s.elapsed_time);
}

/* Far above a low airspace the descent, not the distance, takes the
   time: the quickest point lies inside the crossing, where the cruise
   (d / 30 s) and the descent ((3000 m - d / 15) / 2 s) take equally long,
   at 22.5 km after 750 s. */
TEST(AirspaceIntercept, DescentLimited)
{
  AirspaceCircle low(CENTER, 20000);
  low.SetProperties("Low", "", AirspaceClass::CTR, AirspaceClass::OTHER,
                    AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(500));
  const FlatProjection projection(CENTER);

  const GeoPoint start = West(25000);
  const GeoPoint end = FindLatitudeLongitude(CENTER, Angle::Degrees(90), 30000);
  const auto s = low.Intercept(At(start, 3500), end, projection,
                               InterceptPerformance::Fallback());
  ASSERT_TRUE(s.IsValid());
  EXPECT_NEAR(s.elapsed_time, 750, 0.1);
  EXPECT_NEAR(s.altitude, 500, 1e-9);
  EXPECT_NEAR(s.distance, 22500, 3);
  EXPECT_NEAR(start.EllipsoidDistance(s.location), s.distance, 50);
}
