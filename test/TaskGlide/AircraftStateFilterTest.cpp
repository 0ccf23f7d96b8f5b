#include "TaskGlide/AircraftStateFilter.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/* Along the equator the ellipsoid distance is the semi-major axis times the longitude. */
constexpr double SEMI_MAJOR_AXIS = 6378137;

AircraftState
State(double time, double east, double altitude = 1000)
{
  AircraftState s;
  s.Reset();
  s.time = time;
  s.location = GeoPoint(Angle::Degrees(7) + Angle::Radians(east / SEMI_MAJOR_AXIS), Angle::Zero());
  s.altitude = altitude;
  s.flying = true;
  return s;
}

/** Flies east at @p speed, climbing at @p climb, @p n updates @p dt apart. */
AircraftStateFilter
Fly(double speed, double climb, double dt, unsigned n)
{
  AircraftStateFilter filter(30);
  for (unsigned i = 0; i <= n; ++i)
    filter.Update(State(1000 + i * dt, i * dt * speed, 1000 + i * dt * climb));
  return filter;
}

} // namespace

TEST(AircraftStateFilter, ThirtyMetresEast)
{
  AircraftStateFilter filter(30);
  filter.Update(State(1000, 0));
  filter.Update(State(1001, 30));
  EXPECT_NEAR(filter.GetX(), 30, 0.001);
  EXPECT_NEAR(filter.GetY(), 0, 1e-6);

  // the speed rises towards 30 m/s east (the difference filter reads 3.45 % high)
  for (unsigned i = 2; i < 10; ++i)
    filter.Update(State(1000 + i, 30. * i));
  EXPECT_NEAR(filter.GetBearing().Degrees(), 90, 0.01);
  EXPECT_GT(filter.GetSpeed(), 1);
  EXPECT_LT(filter.GetSpeed(), 30);

  for (unsigned i = 10; i < 200; ++i) {
    filter.Update(State(1000 + i, 30. * i));
    EXPECT_LT(filter.GetSpeed(), 33) << i;
  }
  EXPECT_NEAR(filter.GetSpeed(), 30 * 1.0345, 0.05);
  EXPECT_NEAR(filter.GetBearing().Degrees(), 90, 0.01);
  EXPECT_NEAR(filter.GetClimbRate(), 0, 1e-9);
}

TEST(AircraftStateFilter, SpeedsDoNotDependOnTheFixRate)
{
  // 0.5 Hz fixes give the speeds of 1 Hz fixes after the same number of updates
  const AircraftStateFilter one = Fly(30, 2, 1, 50);
  const AircraftStateFilter two = Fly(30, 2, 2, 50);
  EXPECT_GT(one.GetSpeed(), 20);
  EXPECT_NEAR(two.GetSpeed(), one.GetSpeed(), 1e-6 * one.GetSpeed());
  EXPECT_NEAR(two.GetClimbRate(), one.GetClimbRate(), 1e-9);
  EXPECT_NEAR(one.GetClimbRate(), 2 * 1.0345, 0.05);

  // ... and so does the prediction
  const double d1 = GeoVector(one.GetLastState().location,
                              one.GetPredictedState(60).location).distance;
  const double d2 = GeoVector(two.GetLastState().location,
                              two.GetPredictedState(60).location).distance;
  EXPECT_NEAR(d2, d1, 1e-3);
  EXPECT_NEAR(d1, 60 * 30 * 1.0345, 5);
}

TEST(AircraftStateFilter, ImplausibleInputResets)
{
  struct Case {
    const char *name;
    double dt, east;
    bool reset;
  };
  const Case cases[] = {
    {"same time", 0, 100, false},
    {"61 s gap", 61, 600, true},
    {"60 s gap", 60, 600, false},
    {"backwards", -1, 0, true},
    {"1001 m in 10 s", 10, 1001, true},
    {"344 m/s", 1, 344, true},
    {"343 m/s", 1, 342.99, false},
  };

  for (const auto &c : cases) {
    AircraftStateFilter filter = Fly(30, 0, 1, 30);
    const AircraftState last = filter.GetLastState();
    const double speed = filter.GetSpeed(), x = filter.GetX();
    ASSERT_GT(speed, 10) << c.name;

    const double east = 30 * 30 + c.east;
    filter.Update(State(last.time + c.dt, east));

    if (c.reset) {
      EXPECT_DOUBLE_EQ(filter.GetSpeed(), 0) << c.name;
      EXPECT_DOUBLE_EQ(filter.GetX(), 0) << c.name;
      EXPECT_DOUBLE_EQ(filter.GetLastState().time, last.time + c.dt) << c.name;
    } else if (c.dt == 0) {
      EXPECT_DOUBLE_EQ(filter.GetSpeed(), speed) << c.name;
      EXPECT_DOUBLE_EQ(filter.GetX(), x) << c.name;
      EXPECT_DOUBLE_EQ(filter.GetLastState().time, last.time) << c.name;
    } else {
      EXPECT_NEAR(filter.GetX(), x + c.east, 0.01) << c.name;
      EXPECT_DOUBLE_EQ(filter.GetLastState().time, last.time + c.dt) << c.name;
    }
  }

  // the first state and a state without a position start afresh
  AircraftStateFilter filter(30);
  AircraftState lost = State(1000, 0);
  lost.location = GeoPoint::Invalid();
  filter.Update(lost);
  filter.Update(State(1001, 30));
  EXPECT_DOUBLE_EQ(filter.GetX(), 0);
  filter.Update(State(1002, 60));
  EXPECT_NEAR(filter.GetX(), 30, 0.001);
}

TEST(AircraftStateFilter, Prediction)
{
  const AircraftStateFilter filter = Fly(30, 2, 1, 100);
  const AircraftState &last = filter.GetLastState();

  const AircraftState now = filter.GetPredictedState(0);
  EXPECT_EQ(now.location, last.location);
  EXPECT_DOUBLE_EQ(now.altitude, last.altitude);
  EXPECT_DOUBLE_EQ(now.time, last.time);
  EXPECT_DOUBLE_EQ(now.ground_speed, filter.GetSpeed());
  EXPECT_DOUBLE_EQ(now.vario, filter.GetClimbRate());

  const AircraftState later = filter.GetPredictedState(10);
  const GeoVector moved(last.location, later.location);
  EXPECT_NEAR(moved.distance, 10 * filter.GetSpeed(), 0.01);
  EXPECT_NEAR(moved.bearing.Degrees(), 90, 0.1);
  EXPECT_NEAR(later.altitude, last.altitude + 10 * filter.GetClimbRate(), 1e-9);
}

TEST(AircraftStateFilter, Design)
{
  AircraftStateFilter filter(30);
  EXPECT_TRUE(filter.Design(60));
  // too short a period for a second-order filter
  EXPECT_FALSE(filter.Design(2));

  // a filter whose first design failed still filters
  AircraftStateFilter fallback(2);
  fallback.Update(State(1000, 0));
  for (unsigned i = 1; i < 100; ++i)
    fallback.Update(State(1000 + i, 30. * i));
  EXPECT_NEAR(fallback.GetSpeed(), 30 * 1.0345, 0.1);
}
