#include "MovingMapProjection/MapWindowProjection.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

MapWindowProjection
MakeProjection(PixelSize size = {800, 480},
               GeoPoint location = GeoPoint::FromDegrees(7.5, 47.0))
{
  MapWindowProjection p;
  p.SetScreenSize(size);
  p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
  p.SetGeoLocation(location);
  return p;
}

} // namespace

TEST(MapProjection, ZoomSnapping)
{
  MapWindowProjection p = MakeProjection();
  const double m12 = p.ZoomToMapScale(12);

  struct Case {
    double zoom_offset;
    unsigned expected_level;
  };
  const Case cases[] = {
    {0.0, 12}, {0.02, 12}, {-0.02, 12}, {0.029, 12},
    {0.04, 0}, {-0.04, 0}, {0.5, 0},
  };

  for (const auto &c : cases) {
    SCOPED_TRACE(c.zoom_offset);
    /* a map scale c.zoom_offset levels closer than zoom 12 */
    const double map_scale = m12 * std::exp2(-c.zoom_offset);
    const double requested = p.GetMapScalePixels() / map_scale;
    p.SetScale(requested);
    EXPECT_EQ(p.GetZoomLevel(), c.expected_level);
    EXPECT_FALSE(p.IsScalePending());
    if (c.expected_level != 0) {
      /* the exact tile scale: 256 × 2^12 pixels round the world */
      EXPECT_NEAR(p.GetWebMapZoom(), 12, 1e-9);
      EXPECT_NEAR(p.GetMapScale(), m12, m12 * 1e-9);
    } else {
      EXPECT_DOUBLE_EQ(p.GetScale(), requested);
    }
  }
}

TEST(MapProjection, ScaleBeforeFirstFixWaitsForLocation)
{
  MapWindowProjection p = MakeProjection({800, 480}, GeoPoint::Invalid());
  EXPECT_FALSE(p.IsValid());

  const double near12 = p.ZoomToMapScale(12) * std::exp2(-0.01);
  p.SetScale(p.GetMapScalePixels() / near12);
  EXPECT_TRUE(p.IsScalePending());
  EXPECT_EQ(p.GetZoomLevel(), 0u);

  /* at 47° a zoom-12 tile covers cos 47° as much ground, so the pending
     scale (taken for the equator) now lies near a different level and
     snaps to whatever is within 0.03 there; either way it is no longer
     pending */
  p.SetGeoLocation(GeoPoint::FromDegrees(7.5, 0.0));
  EXPECT_FALSE(p.IsScalePending());
  EXPECT_EQ(p.GetZoomLevel(), 12u);
  EXPECT_NEAR(p.GetWebMapZoom(), 12, 1e-9);

  /* a locked level survives a move north: the tile size stays exact */
  p.SetGeoLocation(GeoPoint::FromDegrees(7.5, 60.0));
  EXPECT_EQ(p.GetZoomLevel(), 12u);
  EXPECT_NEAR(p.GetWebMapZoom(), 12, 1e-9);
}

TEST(MapProjection, SetGeoLocationNormalises)
{
  MapWindowProjection p = MakeProjection();
  p.SetGeoLocation(GeoPoint::FromDegrees(190.0, 47.0));
  EXPECT_NEAR(p.GetGeoLocation().longitude.Degrees(), -170, 1e-9);

  p.SetGeoLocation(GeoPoint(Angle::Degrees(10.0), Angle::Radians(1.7)));
  EXPECT_DOUBLE_EQ(p.GetGeoLocation().latitude.Radians(), 1.5707963268);
}

TEST(MapProjection, StepAndNearestZoomLevel)
{
  MapWindowProjection p = MakeProjection();

  EXPECT_DOUBLE_EQ(p.StepMapScale(5000, -100), p.ZoomToMapScale(19));
  EXPECT_DOUBLE_EQ(p.StepMapScale(5000, +100), p.ZoomToMapScale(6));

  const double m12 = p.ZoomToMapScale(12);
  EXPECT_DOUBLE_EQ(p.StepMapScale(m12, 1), p.ZoomToMapScale(11));
  EXPECT_DOUBLE_EQ(p.StepMapScale(m12, -1), p.ZoomToMapScale(13));
  EXPECT_DOUBLE_EQ(p.CalculateMapScale(m12 * 1.2), m12);

  p.SetNearestZoomLevel(m12 * 1.3);
  EXPECT_EQ(p.GetZoomLevel(), 12u);

  /* halfway between two levels: the tie keeps the closer zoom */
  const double between = p.ZoomToMapScale(12.5);
  EXPECT_EQ(MapWindowProjection::kZoomLevels[p.FindZoomIndex(between)], 13u);
}

TEST(MapProjection, MapWidthLimit)
{
  MapWindowProjection p = MakeProjection({800, 480});
  EXPECT_EQ(p.GetMaxMapScale(), 0.);
  EXPECT_EQ(p.GetZoomLevelCount(), 14u);

  p.SetMaxMapWidth(300000);
  p.SetLayoutScale(1024);
  EXPECT_DOUBLE_EQ(p.GetMaxMapScale(), 22500.);

  /* 100 km asked: the scale of 22.5 km goes to SetScale (no level lies
     within 0.03 of it at this latitude) */
  p.SetMapScale(100000);
  EXPECT_DOUBLE_EQ(p.GetScale(), 60. / 22500);
  EXPECT_NEAR(p.GetMapScale(), 22500, 1e-6);

  /* zooming out stops at the last level within the limit */
  const unsigned count = p.GetZoomLevelCount();
  EXPECT_LT(count, 14u);
  EXPECT_GE(count, 1u);
  const double last = p.StepMapScale(5000, +100);
  EXPECT_DOUBLE_EQ(last, p.ZoomIndexToMapScale(count - 1));
  EXPECT_LE(last, 22500);

  /* a screen without width has no limit */
  MapWindowProjection empty = MakeProjection({0, 0});
  empty.SetMaxMapWidth(300000);
  EXPECT_EQ(empty.GetMaxMapScale(), 0.);
}
