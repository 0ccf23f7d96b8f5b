#include "MovingMap/MapDecorations.hpp"
#include "Toolkit/Window/Layout.hpp"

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

} // namespace
