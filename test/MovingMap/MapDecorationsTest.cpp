#include "MovingMap/MapDecorations.hpp"
#include "Toolkit/Window/Layout.hpp"
#include "FlightData/FLARM/FlarmTraffic.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "TaskGlide/SpeedVector.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(MapDecorations, RingRadii)
{
  struct Case {
    Unit unit;
    double map_scale;
    std::size_t count;
    double first, last;
  } cases[] = {
    {Unit::KILOMETER, 2000, 11, 2500, 100000},
    {Unit::KILOMETER, 1000, 7, 1000, 10000},
    {Unit::KILOMETER, 1001, 11, 2500, 100000},
    {Unit::METER, 18750, 7, 10000, 100000},
    {Unit::KILOMETER, 18751, 2, 50000, 100000},
    {Unit::NAUTICAL_MILES, 5000, 5, 9260, 46300},
    {Unit::STATUTE_MILES, 500, 4, 1609.344, 8046.72},
  };
  for (const auto &c : cases) {
    const auto radii = DistanceRingRadii(c.unit, c.map_scale);
    ASSERT_EQ(radii.size(), c.count) << c.map_scale;
    EXPECT_DOUBLE_EQ(radii.front(), c.first) << c.map_scale;
    EXPECT_DOUBLE_EQ(radii.back(), c.last) << c.map_scale;
  }

  EXPECT_EQ(DistanceRingPrecision(2.0), 0);
  EXPECT_EQ(DistanceRingPrecision(1.995), 0);
  EXPECT_EQ(DistanceRingPrecision(1.35), 1);
}

TEST(MapDecorations, TrackLine)
{
  const Angle track = Angle::Degrees(100);
  struct Case {
    unsigned mode;
    bool circling;
    double heading;
    bool shown;
  } cases[] = {
    {0, false, 60, false},
    {1, false, 100, true},
    {1, true, 60, false},
    {2, false, 97, false},
    {2, false, 90, true},
    {2, false, 105.1, true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ShowsTrackLine(c.mode, c.circling, track,
                             Angle::Degrees(c.heading)), c.shown)
      << c.mode << " " << c.heading;

  Layout::scale_1024 = 1024;
  const PixelPoint east = TrackLineEnd({100, 100}, Angle::Degrees(90));
  EXPECT_EQ(east.x, 500);
  EXPECT_EQ(east.y, 100);
  const PixelPoint north = TrackLineEnd({100, 500}, Angle::Zero());
  EXPECT_EQ(north.x, 100);
  EXPECT_EQ(north.y, 100);
}

TEST(MapDecorations, TrendArc)
{
  const GeoPoint start(Angle::Degrees(7.0), Angle::Degrees(51.0));
  constexpr double degree = 0.017453292519943295;

  /* under one degree a second: no arc */
  EXPECT_TRUE(TrendArcPoints(start, Angle::Zero(), 30, 0.9 * degree,
                             nullptr).empty());

  /* 10 steps of 13.5 degrees each: after 135 degrees of a right turn
     the last leg heads south-east */
  const auto arc = TrendArcPoints(start, Angle::Zero(), 30, 15 * degree,
                                  nullptr);
  ASSERT_EQ(arc.size(), 11u);
  EXPECT_EQ(arc.front(), start);
  const double step = 30 * 0.9;
  EXPECT_NEAR(start.Distance(arc[1]), step, 0.1);
  EXPECT_NEAR(arc[9].Bearing(arc[10]).Degrees(), 121.5, 0.5);

  /* a 10 m/s wind from the west carries every point east */
  const SpeedVector west{Angle::Degrees(270), 10};
  const auto drifted = TrendArcPoints(start, Angle::Zero(), 30, 15 * degree,
                                      &west);
  ASSERT_EQ(drifted.size(), 11u);
  const double seconds = 10 * 0.9;
  EXPECT_NEAR(drifted[10].Distance(arc[10]), 10 * seconds, 1);
  EXPECT_NEAR(arc[10].Bearing(drifted[10]).Degrees(), 90, 1);
}

TEST(MapDecorations, DetourCosts)
{
  const GeoPoint aircraft(Angle::Degrees(7.0), Angle::Degrees(51.0));
  const GeoPoint target = FindLatitudeLongitude(aircraft, Angle::Zero(),
                                                50000);

  /* straight ahead, and within 10 degrees: nothing */
  EXPECT_TRUE(DetourCosts(aircraft, Angle::Zero(), target, 100000).empty());
  EXPECT_TRUE(DetourCosts(aircraft, Angle::Degrees(9.9), target,
                          100000).empty());
  /* a span under 5 km: nothing */
  EXPECT_TRUE(DetourCosts(aircraft, Angle::Degrees(90), target,
                          7000).empty());

  /* 90 degrees off, span 35 km: the detour of f x 35 km */
  const auto costs = DetourCosts(aircraft, Angle::Degrees(90), target,
                                 50000);
  ASSERT_EQ(costs.size(), 4u);
  for (unsigned i = 0; i < 4; ++i) {
    const double a = 35000 * 0.25 * (i + 1);
    const int expected = int(std::lround(((a + std::hypot(a, 50000)) /
                                          50000 - 1) * 100));
    EXPECT_NEAR(costs[i].percent, expected, 1) << i;
    /* ellipsoid against sphere: within half a percent */
    EXPECT_NEAR(aircraft.Distance(costs[i].location), a, a * 0.005) << i;
  }
  /* rising costs, each differs from the one before */
  EXPECT_LT(costs[0].percent, costs[3].percent);
}

TEST(MapDecorations, TurnBackDistance)
{
  const Angle track = Angle::Degrees(90), bearing = Angle::Zero();

  /* no margin, or none to spare: no marker */
  EXPECT_FALSE(TurnBackDistance(track, bearing, 20000, 0, 500));
  EXPECT_FALSE(TurnBackDistance(track, bearing, 20000, -10, 500));
  /* the target on top of us */
  EXPECT_FALSE(TurnBackDistance(track, bearing, 0, 100, 500));
  EXPECT_FALSE(TurnBackDistance(track, bearing, 20000, 100, 0));

  /* 20 km away needing 500 m with 250 m to spare: E = 30 km; at the
     point P the path A-P-T is exactly that long */
  const auto x = TurnBackDistance(track, bearing, 20000, 250, 500);
  ASSERT_TRUE(x);
  const double e = 30000;
  EXPECT_NEAR(*x + std::hypot(*x, 20000), e, 0.01);

  /* flying straight away from it: P at (E - c) / 2 */
  const auto away = TurnBackDistance(Angle::Degrees(180), bearing, 20000,
                                     250, 500);
  ASSERT_TRUE(away);
  EXPECT_NEAR(*away, 5000, 0.01);
}

TEST(MapDecorations, Traffic)
{
  EXPECT_TRUE(IsTrafficScale(7300));
  EXPECT_FALSE(IsTrafficScale(7301));

  FlarmTraffic t;
  t.Clear(FlarmId::Parse("DD1234", nullptr));
  EXPECT_FALSE(IsTrafficDrawn(t, 1)) << "never reported";
  t.valid.Update(10);
  EXPECT_FALSE(IsTrafficDrawn(t, 1)) << "no position";
  t.relative_north = 200;
  EXPECT_TRUE(IsTrafficDrawn(t, 0));

  struct Case {
    std::uint8_t source;
    unsigned mode;
    bool drawn;
  } cases[] = {
    {0, 0, true}, {1, 0, true}, {7, 0, false}, {8, 1, true},
    {9, 2, true}, {9, 0, false}, {10, 0, true},
  };
  for (const auto &c : cases) {
    t.source = c.source;
    EXPECT_EQ(IsTrafficDrawn(t, c.mode), c.drawn)
      << int(c.source) << " " << c.mode;
  }

  Layout::dpi_scale_80 = 1024;
  EXPECT_EQ(ComputeIconPenWidths(0).scale, 1);
  EXPECT_EQ(ComputeIconPenWidths(50).scale, 178);
  EXPECT_EQ(ComputeIconPenWidths(50).ring_radius, 16u);
  EXPECT_EQ(ComputeIconPenWidths(2).ring_radius, 1u);
}

} // namespace
