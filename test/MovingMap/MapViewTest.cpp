#include "MovingMap/MapView.hpp"

#include <gtest/gtest.h>

#include <cmath>

TEST(MapView, LimitMapScale)
{
  struct Case {
    double in;
    MapScaleLimits limits;
    double expected;
  };
  const Case cases[] = {
    {5, {true, 20, 0}, 10},          // circling: the sink speed is ignored
    {100, {false, 20, 0}, 240},      // cruise: 12 s at 20 m/s
    {100, {false, 0.8, 0}, 100},     // slow minimum sink: 10 m
    {5, {false, 0.8, 0}, 10},
    {200000, {false, 0, 0}, 160000},
    {200000, {false, 0, 300000}, 160000},  // a limit above 160 km changes nothing
    {200000, {false, 0, 50000}, 50000},
    {5000, {false, 10000, 50000}, 50000},   // the lower bound never exceeds the upper
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_DOUBLE_EQ(LimitMapScale(c.in, c.limits), c.expected);
  }
}

TEST(MapView, AutoZoom)
{
  struct Case {
    double distance;
    bool circling;
    int32_t position;
    double max_distance;
    double expected;
  };
  const Case cases[] = {
    {10000, false, 20, 100000, 10000. * 100 / (8 * 80 - 40)},  // ≈1667 m
    {10000, true, 20, 100000, 10000. * 100 / (8 * 50 - 40)},
    {100, false, 20, 100000, 525},            // lower bound
    {10000000, false, 20, 100000, 10000},     // a tenth of the maximum
    /* a position of 95 would divide by zero, 99 by a negative number:
       the map holds it at 90 % */
    {10000, false, 95, 1000000, 10000. * 100 / (8 * 10 - 40)},
    {10000, false, 99, 1000000, 10000. * 100 / (8 * 10 - 40)},
    {10000, false, -50, 100000, 10000. * 100 / (8 * 90 - 40)},
    /* a maximum below 5250 m: the range collapses onto 525 m */
    {10000, false, 20, 3000, 525},
    {100, false, 20, 3000, 525},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " " << c.position << " "
                 << c.max_distance);
    const double m = CalcAutoZoomMapScale(c.distance, c.circling, c.position,
                                          c.max_distance);
    EXPECT_TRUE(std::isfinite(m));
    EXPECT_NEAR(m, c.expected, 1e-9);
  }
  EXPECT_NEAR(CalcAutoZoomMapScale(10000, false, 20, 100000), 1666.67, 0.01);
}

TEST(MapView, ZoomAnimation)
{
  EXPECT_DOUBLE_EQ(ZoomAnimationScale(1000, 4000, 0), 1000);
  EXPECT_DOUBLE_EQ(ZoomAnimationScale(1000, 4000, 180), 4000);
  EXPECT_DOUBLE_EQ(ZoomAnimationScale(1000, 4000, 500), 4000);

  /* eased in log space: at 90 ms the curve has gone 7/8 of the way */
  EXPECT_NEAR(ZoomAnimationScale(1000, 4000, 90),
              1000 * std::pow(4., 7. / 8), 1e-6);

  /* monotonic */
  double last = 1000;
  for (int t = 16; t < 180; t += 16) {
    const double m = ZoomAnimationScale(1000, 4000, t);
    EXPECT_GT(m, last);
    last = m;
  }

  EXPECT_TRUE(IsZoomAnimated(1000, 1001));
  EXPECT_FALSE(IsZoomAnimated(1000, 1000.9));
  EXPECT_FALSE(IsZoomAnimated(0, 1000));
}

TEST(MapView, ScreenAngle)
{
  const Angle track = Angle::Degrees(30.), heading = Angle::Degrees(40.);
  const Angle target = Angle::Degrees(50.), wind = Angle::Degrees(60.);

  struct Case {
    MapOrientation orientation;
    bool have_track, have_heading, have_target, have_wind;
    double expected_degrees;
  };
  const Case cases[] = {
    {MapOrientation::NORTH_UP, true, true, true, true, 0},
    {MapOrientation::TRACK_UP, true, true, true, true, 30},
    {MapOrientation::TRACK_UP, false, true, true, true, 0},
    {MapOrientation::HEADING_UP, true, true, true, true, 40},
    {MapOrientation::HEADING_UP, true, false, true, true, 0},
    {MapOrientation::TARGET_UP, true, true, true, true, 50},
    {MapOrientation::TARGET_UP, true, true, false, true, 30},
    {MapOrientation::WIND_UP, true, true, true, true, 60},
    {MapOrientation::WIND_UP, true, true, true, false, 30},
    {MapOrientation::WIND_UP, false, true, true, false, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.orientation) << " "
                 << c.expected_degrees);
    ScreenAngleInput in;
    in.orientation = c.orientation;
    if (c.have_track) in.track = track;
    if (c.have_heading) in.heading = heading;
    if (c.have_target) in.target_bearing = target;
    if (c.have_wind) in.wind_bearing = wind;
    EXPECT_NEAR(CalcScreenAngle(in).Degrees(), c.expected_degrees, 1e-9);
  }
}

TEST(MapView, ScreenOrigin)
{
  ScreenPositionInput in;
  in.rect = {0, 0, 800, 480};
  in.screen_size = {800, 480};

  MapOffsetHistory history;

  /* circling and pan mode: the centre */
  in.circling = true;
  EXPECT_EQ(CalcScreenOrigin(in, history), (PixelPoint{400, 240}));
  in.circling = false;
  in.pan_mode = true;
  EXPECT_EQ(CalcScreenOrigin(in, history), (PixelPoint{400, 240}));
  in.pan_mode = false;

  /* track up: 20 % above the bottom */
  in.orientation = MapOrientation::TRACK_UP;
  in.glider_screen_position = 20;
  EXPECT_EQ(CalcScreenOrigin(in, history), (PixelPoint{400, 480 - 96}));

  /* 95 % (or any stored value beyond) stays on the screen at 90 % */
  in.glider_screen_position = 95;
  EXPECT_EQ(CalcScreenOrigin(in, history), (PixelPoint{400, 48}));
  in.glider_screen_position = 1000;
  EXPECT_EQ(CalcScreenOrigin(in, history), (PixelPoint{400, 48}));
  in.glider_screen_position = -7;
  EXPECT_EQ(CalcScreenOrigin(in, history), (PixelPoint{400, 432}));

  /* the margins move the centre */
  in.rect = {0, 0, 800, 400};
  in.glider_screen_position = 50;
  EXPECT_EQ(CalcScreenOrigin(in, history), (PixelPoint{400, 200}));
  in.rect = {0, 0, 800, 480};
}

TEST(MapView, MapShiftBias)
{
  ScreenPositionInput in;
  in.rect = {0, 0, 800, 480};
  in.screen_size = {800, 480};
  in.orientation = MapOrientation::NORTH_UP;
  in.glider_screen_position = 20;
  in.bias = MapShiftBias::TRACK;
  in.track = Angle::Degrees(90.);  // flying east
  in.ground_speed = 20;

  MapOffsetHistory history;

  /* the offset enters the average one thirtieth at a time */
  const PixelPoint first = CalcScreenOrigin(in, history);
  EXPECT_EQ(first, (PixelPoint{400 + 240 / 30, 240}));

  PixelPoint p{};
  for (unsigned i = 0; i < MapOffsetHistory::kSize; ++i)
    p = CalcScreenOrigin(in, history);
  /* after 30 frames the whole offset (width × 0.3 × sin 90°) */
  EXPECT_EQ(p, (PixelPoint{400 + 240, 240}));

  /* too slow for the track: no direction, the history decays */
  in.ground_speed = 5;
  for (unsigned i = 0; i < MapOffsetHistory::kSize; ++i)
    p = CalcScreenOrigin(in, history);
  EXPECT_EQ(p, (PixelPoint{400, 240}));

  /* target bias on a rotated screen (wind up): a = bearing − rotation */
  in.orientation = MapOrientation::WIND_UP;
  in.bias = MapShiftBias::TARGET;
  in.target_bearing = Angle::Degrees(180.);
  in.screen_angle = Angle::Degrees(180.);
  history.Reset();
  for (unsigned i = 0; i < MapOffsetHistory::kSize; ++i)
    p = CalcScreenOrigin(in, history);
  EXPECT_EQ(p, (PixelPoint{400, 240 - 144}));

  /* 50 % asks for no shift */
  in.glider_screen_position = 50;
  history.Reset();
  EXPECT_EQ(CalcScreenOrigin(in, history), (PixelPoint{400, 240}));
}

TEST(MapView, CirclingCenter)
{
  const GeoPoint aircraft = GeoPoint::FromDegrees(7.0, 47.0);
  const GeoPoint near = GeoPoint::FromDegrees(7.002, 47.0);  // ≈150 m
  const GeoPoint far = GeoPoint::FromDegrees(7.05, 47.0);    // ≈3.8 km

  EXPECT_EQ(CalcCirclingCenter(aircraft, near, 100).longitude.Degrees(),
            near.longitude.Degrees());

  const GeoPoint c = CalcCirclingCenter(aircraft, far, 500);
  EXPECT_NEAR(aircraft.Distance(c), 1000, 5);
  EXPECT_LT(c.longitude.Degrees(), far.longitude.Degrees());
}
