#include "MovingMap/WaypointIconRenderer.hpp"
#include "FlightData/Settings/MapSettings.hpp"

#include <gtest/gtest.h>

namespace {

using R = WaypointReachability;
using F = LandableFill;

struct FillCase {
  std::uint8_t style;
  bool airport;
  R state;
  LandableFills expected;
};

} // namespace

TEST(WaypointIcon, LandableFillsByStyleAndState)
{
  const FillCase cases[] = {
    /* purple circle: a coloured ring under the purple symbol */
    {0, true, R::REACHABLE, {F::A, F::PURPLE, true}},
    {0, false, R::STRAIGHT, {F::B, F::PURPLE, true}},
    {0, true, R::MARGINAL, {F::C, F::PURPLE, true}},
    {0, true, R::UNREACHABLE, {F::PURPLE, F::PURPLE, false}},
    {0, false, R::NONE, {F::PURPLE, F::PURPLE, false}},
    /* black and white */
    {1, true, R::REACHABLE, {F::A, F::A, false}},
    {1, true, R::STRAIGHT, {F::B, F::B, false}},
    {1, true, R::MARGINAL, {F::C, F::C, false}},
    {1, true, R::UNREACHABLE, {F::AIRPORT, F::AIRPORT, false}},
    {1, false, R::NONE, {F::FIELD, F::FIELD, false}},
    /* traffic lights: straight-only and marginal swap B and C */
    {2, false, R::REACHABLE, {F::A, F::A, false}},
    {2, false, R::STRAIGHT, {F::C, F::C, false}},
    {2, false, R::MARGINAL, {F::B, F::B, false}},
    {2, true, R::UNREACHABLE, {F::D, F::D, false}},
    {2, true, R::NONE, {F::D, F::D, false}},
  };
  for (const auto &c : cases) {
    const auto f = ChooseLandableFills(c.style, c.airport, c.state);
    EXPECT_EQ(f.first, c.expected.first) << int(c.style) << int(c.state);
    EXPECT_EQ(f.second, c.expected.second) << int(c.style) << int(c.state);
    EXPECT_EQ(f.ring, c.expected.ring) << int(c.style) << int(c.state);
  }
}

TEST(WaypointIcon, ScaledSizes)
{
  EXPECT_EQ(ScaledIconSize(20, 100), 20u);
  EXPECT_EQ(ScaledIconSize(20, 150), 30u);
  /* rounded to the nearest pixel */
  EXPECT_EQ(ScaledIconSize(13, 50), 7u);
  /* below two pixels: one */
  EXPECT_EQ(ScaledIconSize(1, 100), 1u);
  EXPECT_EQ(ScaledIconSize(20, 0), 1u);

  WaypointRendererSettings s;
  s.SetDefaults();
  s.landable_rendering_scale = 100;
  s.waypoint_icon_scale = 100;
  /* the floor of 110 at the plain text scale */
  EXPECT_NEAR(LandableSizeUnit(s, 1024, 0), 110. * 100 / 17700, 1e-9);
  /* a larger text scale grows the symbol */
  EXPECT_NEAR(LandableSizeUnit(s, 2048, 0), 200. * 100 / 17700, 1e-9);
  s.waypoint_icon_scale = 200;
  EXPECT_NEAR(LandableSizeUnit(s, 2048, 0), 400. * 100 / 17700, 1e-9);
  /* a fixed size wins */
  EXPECT_NEAR(LandableSizeUnit(s, 2048, 30), 1., 1e-9);
}

TEST(WaypointIcon, RunwayAlongItsDirection)
{
  std::array<PixelPoint, 4> q;
  /* e = 1, g = 10: t = 12, length 2t = 24, width 5 kept even: 6 */
  ASSERT_TRUE(RunwayShape({100, 100}, 1, 10, Angle::Degrees(0), q));
  int min_x = 1000, max_x = -1000, min_y = 1000, max_y = -1000;
  for (const auto &p : q) {
    min_x = std::min(min_x, p.x); max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y); max_y = std::max(max_y, p.y);
  }
  /* north-south: long in y, narrow in x, centred */
  EXPECT_EQ(max_y - min_y, 24);
  EXPECT_EQ(max_x - min_x, 6);
  EXPECT_EQ(min_y + max_y, 200);
  EXPECT_EQ(min_x + max_x, 200);

  /* turned east: long in x */
  ASSERT_TRUE(RunwayShape({0, 0}, 1, 10, Angle::Degrees(90), q));
  EXPECT_EQ(std::abs(q[0].x - q[2].x), 24);

  /* nothing for an empty size */
  EXPECT_FALSE(RunwayShape({0, 0}, 0, 0, Angle::Degrees(0), q));
}
