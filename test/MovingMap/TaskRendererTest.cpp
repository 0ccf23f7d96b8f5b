#include "MovingMap/TaskRenderer.hpp"
#include "MovingMapProjection/WindowProjection.hpp"
#include "MovingMap/VertexClip.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Toolkit/Window/Layout.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SegmentCase {
  PixelPoint s, e, p;
  int margin;
  PixelPoint expected;
};

} // namespace

TEST(ClosestPointOnSegment, Cases)
{
  const SegmentCase cases[] = {
    /* a point too short to have a direction: the start */
    {{10, 10}, {11, 10}, {50, 50}, 0, {10, 10}},
    /* plain projection, clamped to the ends */
    {{0, 0}, {100, 0}, {40, 30}, 0, {40, 0}},
    {{0, 0}, {100, 0}, {-40, 30}, 0, {0, 0}},
    {{0, 0}, {100, 0}, {140, 30}, 0, {100, 0}},
    /* with a margin: pushed past the projection, kept off the ends */
    {{0, 0}, {200, 0}, {40, 0}, 25, {65, 0}},
    {{0, 0}, {200, 0}, {-40, 0}, 25, {25, 0}},
    {{0, 0}, {200, 0}, {400, 0}, 25, {175, 0}},
    /* a leg no longer than twice the margin: the middle */
    {{0, 0}, {50, 0}, {0, 0}, 25, {25, 0}},
    {{0, 0}, {0, -40}, {0, 0}, 25, {0, -20}},
    /* the route's end: 20 pixels towards the point before */
    {{100, 100}, {100, 0}, {100, 100}, 20, {100, 80}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ClosestPointOnSegment(c.s, c.e, c.p, c.margin), c.expected)
      << c.s.x << "," << c.s.y << " " << c.e.x << "," << c.e.y;
}

namespace {

WindowProjection
SmallestScaleView(const GeoPoint &center)
{
  WindowProjection p;
  p.SetScreenSize({800, 480});
  p.SetScreenOrigin({400, 240});
  p.SetGeoLocation(center);
  /* the smallest map scale: 10 m per eighth of the smaller side */
  p.SetScale(60. / 10);
  p.UpdateScreenBounds();
  return p;
}

} // namespace

/* A route point 200 km ahead at the smallest scale lies a million pixels
   off the screen: every stored point stays inside the clip box, and the
   line still runs from the aircraft to the top edge. */
TEST(RoutePolyline, FarPointIsClippedNotWrapped)
{
  const GeoPoint here = GeoPoint::FromDegrees(8, 47);
  const auto view = SmallestScaleView(here);
  const std::vector<GeoPoint> route{
    here,
    FindLatitudeLongitude(here, Angle::Degrees(0), 200000),
    FindLatitudeLongitude(here, Angle::Degrees(10), 400000),
  };

  std::vector<BulkPixelPoint> points;
  std::vector<unsigned> lengths;
  BuildRoutePolyline(view, route, 20, points, lengths);

  ASSERT_EQ(lengths.size(), 1u);
  ASSERT_EQ(lengths[0], 2u);
  const auto box = MapVertexClip::GetBox({800, 480});
  for (const auto &p : points)
    EXPECT_TRUE(box.Contains(PixelPoint{p.x, p.y})) << p.x << "," << p.y;
  /* from the aircraft straight up, past the top edge */
  EXPECT_NEAR(points[0].x, 400, 1);
  EXPECT_NEAR(points[0].y, 240, 1);
  EXPECT_NEAR(points[1].x, 400, 2);
  EXPECT_LT(points[1].y, 0);
}

/* On the screen the route ends 20 pixels short of its last point;
   a segment wholly off the screen splits the line in pieces. */
TEST(RoutePolyline, EndStopsShortAndGapsSplit)
{
  const GeoPoint here = GeoPoint::FromDegrees(8, 47);
  WindowProjection view;
  view.SetScreenSize({800, 480});
  view.SetScreenOrigin({400, 240});
  view.SetGeoLocation(here);
  /* 0.1 pixels per metre */
  view.SetScale(0.1);
  view.UpdateScreenBounds();

  const std::vector<GeoPoint> route{
    here, FindLatitudeLongitude(here, Angle::Degrees(90), 1000),
  };
  std::vector<BulkPixelPoint> points;
  std::vector<unsigned> lengths;
  BuildRoutePolyline(view, route, 20, points, lengths);
  ASSERT_EQ(lengths, std::vector<unsigned>{2});
  EXPECT_NEAR(points[1].x, 500 - 20, 1);
  EXPECT_NEAR(points[1].y, 240, 1);

  /* out of the screen and back: two pieces */
  const std::vector<GeoPoint> detour{
    FindLatitudeLongitude(here, Angle::Degrees(270), 1000),
    FindLatitudeLongitude(here, Angle::Degrees(0), 20000),
    FindLatitudeLongitude(here, Angle::Degrees(10), 20000),
    FindLatitudeLongitude(here, Angle::Degrees(90), 1000),
  };
  BuildRoutePolyline(view, detour, 20, points, lengths);
  EXPECT_EQ(lengths.size(), 2u);
}

TEST(LayoutScaled, FollowsTheLayoutScale)
{
  const unsigned saved = Layout::scale_1024;
  Layout::scale_1024 = 2048;
  EXPECT_EQ(LayoutScaled(25), 50);
  Layout::scale_1024 = 1536;
  EXPECT_EQ(LayoutScaled(20), 30);
  Layout::scale_1024 = saved;
}
