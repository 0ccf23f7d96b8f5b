#include "MovingMapProjection/WindowProjection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kDeg = 3.141592653589793 / 180;

WindowProjection
MakeProjection(GeoPoint center, double scale, Angle angle = Angle::Zero(),
               PixelSize size = {800, 480})
{
  WindowProjection p;
  p.SetScreenSize(size);
  p.SetScreenOrigin({int32_t(size.width / 2), int32_t(size.height / 2)});
  p.SetGeoLocation(center);
  p.SetScale(scale);
  p.SetScreenAngle(angle);
  p.UpdateScreenBounds();
  return p;
}

/* the projection in plain doubles, without series and integer rotation */
std::pair<double, double>
ReferenceScreen(const WindowProjection &p, const GeoPoint &g)
{
  const GeoPoint &c = p.GetGeoLocation();
  const double k = p.GetMercatorScale();
  const double X = k * (c.longitude - g.longitude).AsDelta().Radians();
  const double Y = (WindowProjection::Mercator(c.latitude.Radians()) -
                    WindowProjection::Mercator(g.latitude.Radians())) * k;
  const double a = p.GetScreenAngle().Radians();
  const double C = std::cos(a), S = std::sin(a);
  return {p.GetScreenOrigin().x - (C * X - S * Y),
          p.GetScreenOrigin().y + (S * X + C * Y)};
}

} // namespace

TEST(WindowProjection, InitialValuesAndInvalidLocation)
{
  WindowProjection p;
  EXPECT_FALSE(p.IsValid());
  EXPECT_EQ(p.GetScale(), 1.0);
  EXPECT_EQ(p.GetRotationCos(), 1024);
  EXPECT_EQ(p.GetRotationSin(), 0);
  EXPECT_EQ(p.GetMercatorScale(), 6371000.);
  EXPECT_EQ(p.GetSeriesLimit(), 0.);

  /* still usable for pixel arithmetic: k is the arc scale */
  p.SetScreenSize({100, 100});
  p.SetScreenOrigin({50, 50});
  const PixelPoint s = p.GeoToScreen(GeoPoint::FromDegrees(0.0001, 0));
  EXPECT_EQ(s.x, 50 + int32_t(std::lround(6371000 * 0.0001 * kDeg)));

  /* the bounds are left alone while the location is invalid */
  const GeoBounds before = p.GetScreenBounds();
  p.UpdateScreenBounds();
  EXPECT_EQ(p.GetScreenBounds(), before);
  EXPECT_FALSE(p.GetScreenBounds().IsValid());
}

TEST(WindowProjection, CentreMapsToOriginAtEveryAngle)
{
  const GeoPoint c = GeoPoint::FromDegrees(7.5, 51.2);
  for (double deg : {0., 17., 90., 180., 271., -33.}) {
    const auto p = MakeProjection(c, 0.01, Angle::Degrees(deg));
    EXPECT_EQ(p.GeoToScreen(c), p.GetScreenOrigin()) << deg;
  }
}

TEST(WindowProjection, ScreenAngleTableAndDirection)
{
  WindowProjection p;
  p.SetScreenAngle(Angle::Radians(3.141592653589793 / 2));
  EXPECT_EQ(p.GetRotationCos(), 0);
  EXPECT_EQ(p.GetRotationSin(), 1024);

  /* a negative angle uses the same entries as one turn later */
  WindowProjection a, b;
  a.SetScreenAngle(Angle::Radians(-0.1));
  b.SetScreenAngle(Angle::Radians(2 * 3.141592653589793 - 0.1));
  EXPECT_EQ(a.GetRotationCos(), b.GetRotationCos());
  EXPECT_EQ(a.GetRotationSin(), b.GetRotationSin());
  EXPECT_LT(a.GetRotationSin(), 0);

  /* odd angles must not break the table lookup */
  WindowProjection c;
  c.SetScreenAngle(Angle::Radians(1e300));
  c.SetScreenAngle(Angle::Radians(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(c.GetRotationCos(), 1024);

  /* north up: east is right; east up (bearing 90° up): east is above */
  const GeoPoint centre = GeoPoint::FromDegrees(10, 45);
  const GeoPoint east = GeoPoint::FromDegrees(10.01, 45);
  const auto north_up = MakeProjection(centre, 0.01);
  EXPECT_GT(north_up.GeoToScreen(east).x, north_up.GetScreenOrigin().x);
  EXPECT_EQ(north_up.GeoToScreen(east).y, north_up.GetScreenOrigin().y);

  const auto east_up = MakeProjection(centre, 0.01, Angle::Degrees(90));
  EXPECT_LT(east_up.GeoToScreen(east).y, east_up.GetScreenOrigin().y);
  EXPECT_EQ(east_up.GeoToScreen(east).x, east_up.GetScreenOrigin().x);
}

TEST(WindowProjection, SeriesAgreesWithMercator)
{
  /* near the centre latitude the series stands in for the formula */
  for (double lat0 : {0., 30., 47.3, 70., -60.}) {
    const auto p = MakeProjection(GeoPoint::FromDegrees(5, lat0), 0.005);
    ASSERT_GT(p.GetSeriesLimit(), 0) << lat0;
    ASSERT_LE(p.GetSeriesLimit(), 1 * kDeg);
    for (double dlat : {-0.9, -0.3, 0.01, 0.5, 0.99, 1.5}) {
      const GeoPoint g = GeoPoint::FromDegrees(5.2, lat0 + dlat);
      const auto [rx, ry] = ReferenceScreen(p, g);
      const PixelPoint s = p.GeoToScreen(g);
      EXPECT_NEAR(s.x, rx, 1.0) << lat0 << " " << dlat;
      EXPECT_NEAR(s.y, ry, 1.0) << lat0 << " " << dlat;
    }
  }

  /* beyond 80° the series is off */
  const auto polar = MakeProjection(GeoPoint::FromDegrees(0, 81), 0.01);
  EXPECT_EQ(polar.GetSeriesLimit(), 0.);
  const GeoPoint g = GeoPoint::FromDegrees(0.1, 81.05);
  EXPECT_EQ(polar.GeoToScreen(g).y,
            polar.GetScreenOrigin().y +
              int32_t(std::lround((polar.GetCenterY() -
                                   WindowProjection::Mercator(81.05 * kDeg)) *
                                  polar.GetMercatorScale())));
}

TEST(WindowProjection, PolarLatitudesClampToTheMercatorSquare)
{
  const auto p = MakeProjection(GeoPoint::FromDegrees(0, 80), 0.0001);
  EXPECT_EQ(p.GeoToScreen(GeoPoint::FromDegrees(0, 89)).y,
            p.GeoToScreen(GeoPoint::FromDegrees(0, 85.0511)).y);
  EXPECT_EQ(p.GeoToScreen(GeoPoint::FromDegrees(0, -89)).y,
            p.GeoToScreen(GeoPoint::FromDegrees(0, -85.0511)).y);

  /* far beyond the top of the square the inverse clamps to its edge */
  const GeoPoint top = p.ScreenToGeo(PixelPoint{400, -100000000});
  EXPECT_DOUBLE_EQ(top.latitude.Radians(), WindowProjection::kInverseMercatorLimit);
}

TEST(WindowProjection, FarPointsDoNotOverflow)
{
  /* at a close zoom, points on the other side of the world lie billions
     of pixels away: the rotation must not wrap around */
  const GeoPoint centre = GeoPoint::FromDegrees(0, 0);
  const auto p = MakeProjection(centre, 10, Angle::Degrees(45));
  const GeoPoint far = GeoPoint::FromDegrees(60, 5);
  const auto [rx, ry] = ReferenceScreen(p, far);
  ASSERT_GT(std::fabs(rx), 1e7); // 724 × X overflows 32 bits from 3e6 on
  const PixelPoint s = p.GeoToScreen(far);
  EXPECT_NEAR(s.x, rx, std::fabs(rx) * 1e-3);
  EXPECT_NEAR(s.y, ry, std::fabs(ry) * 1e-3);

  /* beyond the 32-bit range of a pixel: clamped, with the right sign */
  const auto huge = MakeProjection(centre, 1000, Angle::Degrees(30));
  const PixelPoint h = huge.GeoToScreen(GeoPoint::FromDegrees(179, -80));
  const auto [hx, hy] = ReferenceScreen(huge, GeoPoint::FromDegrees(179, -80));
  EXPECT_EQ(h.x, hx < 0 ? std::numeric_limits<int32_t>::min()
                        : std::numeric_limits<int32_t>::max());
  EXPECT_EQ(h.y, hy < 0 ? std::numeric_limits<int32_t>::min()
                        : std::numeric_limits<int32_t>::max());

  /* the inverse with extreme pixels stays defined */
  const GeoPoint back = huge.ScreenToGeo(PixelPoint{std::numeric_limits<int32_t>::max(),
                                                    std::numeric_limits<int32_t>::min()});
  EXPECT_TRUE(back.Check());
}

TEST(WindowProjection, InverseAgreesWithForward)
{
  for (double angle : {0., 23., 200.}) {
    const auto p = MakeProjection(GeoPoint::FromDegrees(-120.5, 38.2), 0.02,
                                  Angle::Degrees(angle));
    const double metre_per_pixel = 1 / p.GetScale();
    for (PixelPoint s : {PixelPoint{0, 0}, PixelPoint{799, 0}, PixelPoint{400, 240},
                         PixelPoint{13, 477}}) {
      const GeoPoint g = p.ScreenToGeo(s);
      const PixelPoint back = p.GeoToScreen(g);
      EXPECT_LE(std::abs(back.x - s.x), 1) << angle;
      EXPECT_LE(std::abs(back.y - s.y), 1) << angle;
      EXPECT_LT(g.Distance(p.ScreenToGeo(back)), 2 * metre_per_pixel);
    }
  }

  /* across the date line the longitude comes back normalised */
  const auto p = MakeProjection(GeoPoint::FromDegrees(179.99, 0), 0.01);
  const GeoPoint g = p.ScreenToGeo(PixelPoint{799, 240});
  EXPECT_LT(g.longitude.Degrees(), -179);
}

TEST(WindowProjection, ScreenBoundsAndVisibility)
{
  const GeoPoint c = GeoPoint::FromDegrees(8, 50);
  const auto p = MakeProjection(c, 0.008, Angle::Degrees(30));
  const GeoBounds &b = p.GetScreenBounds();
  ASSERT_TRUE(b.IsValid());
  EXPECT_TRUE(b.IsInside(c));
  for (const GeoPoint &corner : p.GetScreenCorners())
    EXPECT_TRUE(b.IsInside(corner));

  EXPECT_EQ(p.GeoToScreenIfVisible(c), p.GetScreenOrigin());
  EXPECT_FALSE(p.GeoToScreenIfVisible(GeoPoint::FromDegrees(9, 50)));
  /* inside the box but off the rotated screen: a box corner region */
  const GeoPoint corner_gap(b.GetWest() + Angle::Degrees(1e-6),
                            b.GetNorth() - Angle::Degrees(1e-6));
  EXPECT_FALSE(p.GeoToScreenIfVisible(corner_gap));

  /* a screen across the date line gives a wrapping box */
  const auto dl = MakeProjection(GeoPoint::FromDegrees(180, 0), 0.001);
  EXPECT_TRUE(dl.GetScreenBounds().IsInside(GeoPoint::FromDegrees(-179.9, 0)));
  EXPECT_TRUE(dl.GetScreenBounds().IsInside(GeoPoint::FromDegrees(179.9, 0)));
  EXPECT_FALSE(dl.GetScreenBounds().IsInside(GeoPoint::FromDegrees(0, 0)));
}

TEST(WindowProjection, ScalesAndZoomLevels)
{
  auto p = MakeProjection(GeoPoint::FromDegrees(8, 50), 1);
  /* 800 × 480: one eighth of the smaller side is 60 pixels */
  p.SetScale(60. / 22500);
  EXPECT_DOUBLE_EQ(p.GetMapScale(), 22500);
  EXPECT_DOUBLE_EQ(p.GetScreenDistanceMeters(), 800 / (60. / 22500));
  EXPECT_EQ(p.GetMinScreenDistance(), 480u);

  /* one map scale: what is set comes back; the radius fit of the small
     projections is its own operation */
  p.SetMapScale(1000);
  EXPECT_DOUBLE_EQ(p.GetMapScale(), 1000);
  EXPECT_DOUBLE_EQ(p.GetScale(), 60. / 1000);
  p.SetScaleToRadius(1000);
  EXPECT_DOUBLE_EQ(p.GetScale(), 240. / 1000);

  for (double z : {6., 12., 19., 12.5}) {
    p.SetZoomLevel(z);
    EXPECT_NEAR(p.GetWebMapZoom(), z, 1e-12);
    EXPECT_DOUBLE_EQ(p.GetMercatorScale(), 40.74366543152521 * std::exp2(z));
  }
}

TEST(WindowProjection, IsCloseTo)
{
  const GeoPoint c = GeoPoint::FromDegrees(8, 50);
  const auto p = MakeProjection(c, 0.01, Angle::Degrees(10));
  EXPECT_TRUE(p.IsCloseTo(p, 2, 0.5));

  /* a pan of 3 pixels */
  auto moved = p;
  moved.SetGeoLocation(p.ScreenToGeo(PixelPoint{403, 240}));
  EXPECT_FALSE(p.IsCloseTo(moved, 2, 0.5));
  EXPECT_TRUE(p.IsCloseTo(moved, 5, 0.5));

  auto turned = p;
  turned.SetScreenAngle(Angle::Degrees(11));
  EXPECT_FALSE(p.IsCloseTo(turned, 2, 0.5));
  EXPECT_TRUE(p.IsCloseTo(turned, 2, 3));

  auto zoomed = p;
  zoomed.SetScale(0.0101);
  EXPECT_FALSE(p.IsCloseTo(zoomed, 100, 3));
}
