#include "AirspaceTestUtil.hpp"
#include "Geodata/Airspace/AirspaceCircle.hpp"
#include "Geodata/Airspace/AirspacePolygon.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "TaskGlide/AircraftState.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace AirspaceTest;

namespace {

AircraftState
State(double altitude, double altitude_agl, GeoPoint location = FromDegrees(47, 8))
{
  AircraftState s;
  s.Reset();
  s.location = location;
  s.altitude = altitude;
  s.altitude_agl = altitude_agl;
  return s;
}

/** A 0.2° square around 47.1 N 8.1 E, projected around its corner. */
struct Square {
  FlatProjection projection{FromDegrees(47, 8)};
  AirspacePolygon polygon{std::vector<GeoPoint>{
    FromDegrees(47.0, 8.0), FromDegrees(47.2, 8.0),
    FromDegrees(47.2, 8.2), FromDegrees(47.0, 8.2),
  }};

  Square() { polygon.Project(projection); }
};

void
ExpectNear(const GeoPoint &a, const GeoPoint &b, double metres,
           const char *what)
{
  EXPECT_LT(a.Distance(b), metres) << what << ": " << a.latitude.Degrees() << ","
                                   << a.longitude.Degrees() << " vs "
                                   << b.latitude.Degrees() << "," << b.longitude.Degrees();
}

} // namespace

TEST(AirspaceAltitude, AircraftView)
{
  const AircraftState state = State(1000, 600);

  /* 300 m above ground, seen from 1000 m that are 600 m above ground */
  const AirspaceAltitude agl = AirspaceAltitude::AGL(300);
  EXPECT_DOUBLE_EQ(agl.GetAltitude(state), 700);
  EXPECT_TRUE(agl.IsBelow(state));
  EXPECT_FALSE(agl.IsAbove(state));
  EXPECT_TRUE(agl.IsAbove(state, 300));

  const AirspaceAltitude msl = AirspaceAltitude::MSL(1200);
  EXPECT_DOUBLE_EQ(msl.GetAltitude(state), 1200);
  EXPECT_TRUE(msl.IsAbove(state));
  EXPECT_FALSE(msl.IsBelow(state));
  EXPECT_TRUE(msl.IsBelow(state, 200));

  /* the surface is below every aircraft, even one below sea level */
  const AirspaceAltitude sfc{0, 0, -1, AltitudeDatum::AGL};
  EXPECT_TRUE(sfc.IsTerrain());
  for (double altitude : {-200., 0., 5000.})
    EXPECT_TRUE(sfc.IsBelow(State(altitude, -500)));
}

TEST(AirspaceAltitude, Updates)
{
  const AtmosphericPressure qnh = AtmosphericPressure::HectoPascal(1033);

  AirspaceAltitude fl = AirspaceAltitude::FlightLevel(65);
  AirspaceAltitude msl = AirspaceAltitude::MSL(1000);
  AirspaceAltitude agl = AirspaceAltitude::AGL(300);

  for (auto *a : {&fl, &msl, &agl})
    a->SetFlightLevel(qnh);
  EXPECT_DOUBLE_EQ(fl.altitude, qnh.PressureToQNHAltitude(65 * 30.4799999536704));
  /* a higher QNH lifts a flight level */
  EXPECT_GT(fl.altitude, 65 * 30.48 + 100);
  EXPECT_EQ(msl.altitude, 1000);
  EXPECT_EQ(agl.altitude, 300);

  const double fl_altitude = fl.altitude;
  for (auto *a : {&fl, &msl, &agl})
    a->SetGroundLevel(450);
  EXPECT_EQ(fl.altitude, fl_altitude);
  EXPECT_EQ(msl.altitude, 1000);
  EXPECT_EQ(agl.altitude, 750);
}

TEST(AirspaceModel, Properties)
{
  AirspaceCircle circle(FromDegrees(47, 8), 1000);
  EXPECT_EQ(circle.GetShape(), AirspaceShape::CIRCLE);
  EXPECT_EQ(circle.GetConvex(), 1);
  EXPECT_TRUE(circle.IsActive());
  EXPECT_EQ(circle.GetTransponderCode(), 4096);
  EXPECT_EQ(circle.GetDays(), 0xff);

  /* the activity follows the days */
  circle.SetDays(0x41);
  circle.SetActivity(1 << 3);
  EXPECT_FALSE(circle.IsActive());
  circle.SetActivity(1 << 6);
  EXPECT_TRUE(circle.IsActive());
  circle.SetActivity(0xff);
  EXPECT_TRUE(circle.IsActive());
  circle.SetDays(0);
  circle.SetActivity(0xff);
  EXPECT_FALSE(circle.IsActive());

  /* NOTAM keys: only for the NOTAM type and a station */
  EXPECT_FALSE(circle.GetNotamKey());
  circle.SetProperties("N", "A1234/26", AirspaceClass::RESTRICTED,
                       AirspaceClass::NOTAM, AirspaceAltitude::MSL(0),
                       AirspaceAltitude::MSL(1000));
  ASSERT_TRUE(circle.GetNotamKey());
  EXPECT_EQ(*circle.GetNotamKey(), "A1234/26");
  circle.SetProperties("N", "", AirspaceClass::RESTRICTED, AirspaceClass::NOTAM,
                       AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(1000));
  EXPECT_FALSE(circle.GetNotamKey());
  circle.SetProperties("N", "X", AirspaceClass::RESTRICTED, AirspaceClass::CTR,
                       AirspaceAltitude::MSL(0), AirspaceAltitude::MSL(1000));
  EXPECT_FALSE(circle.GetNotamKey());

  EXPECT_FALSE(circle.NeedGroundLevel());
  circle.SetProperties("N", "", AirspaceClass::CTR, AirspaceClass::OTHER,
                       AirspaceAltitude::AGL(0), AirspaceAltitude::MSL(1000));
  EXPECT_TRUE(circle.NeedGroundLevel());

  /* inside by band and shape */
  EXPECT_TRUE(circle.Inside(State(500, 100)));
  EXPECT_FALSE(circle.Inside(State(1500, 100)));
  EXPECT_FALSE(circle.Inside(State(500, 100, FromDegrees(47.1, 8))));
}

TEST(AirspaceModel, CircleBorder)
{
  const GeoPoint center = FromDegrees(47, 8);
  const AirspaceCircle circle(center, 5000);

  const auto &border = circle.GetPoints();
  ASSERT_EQ(border.size(), 13u);
  for (unsigned k = 0; k < 13; ++k) {
    const GeoPoint p = border[k].GetLocation();
    EXPECT_NEAR(center.EllipsoidDistance(p), 5500, 1) << k;
    if (k < 12) {
      EXPECT_NEAR(center.EllipsoidBearing(p).AsBearing().Degrees(), k * 30., 1e-6) << k;
    }
  }
  ExpectNear(border[0].GetLocation(), border[12].GetLocation(), 1e-6, "closed");

  /* exactly at the radius is inside */
  const GeoPoint edge = FindLatitudeLongitudeS(center, Angle::Degrees(77), 5000);
  EXPECT_NEAR(center.Distance(edge), 5000, 1e-6);
  EXPECT_EQ(circle.Inside(edge), center.Distance(edge) <= 5000);
  EXPECT_TRUE(circle.Inside(FindLatitudeLongitudeS(center, Angle::Degrees(77), 4999.99)));
  EXPECT_FALSE(circle.Inside(FindLatitudeLongitudeS(center, Angle::Degrees(77), 5000.01)));
  EXPECT_EQ(circle.GetReferenceLocation(), center);
  EXPECT_EQ(circle.GetCenter(), center);
}

TEST(AirspaceModel, PolygonRing)
{
  const std::vector<GeoPoint> open = {FromDegrees(47, 8), FromDegrees(47.1, 8),
                                      FromDegrees(47.1, 8.1)};
  const AirspacePolygon a(open);
  ASSERT_EQ(a.GetPoints().size(), 4u);
  EXPECT_EQ(a.GetPoints().back().GetLocation(), open.front());
  EXPECT_EQ(a.GetConvex(), 2);
  EXPECT_EQ(a.GetReferenceLocation(), open.front());

  /* the first point counts twice in the centre */
  const GeoPoint c = a.GetCenter();
  EXPECT_NEAR(c.latitude.Degrees(), (47 + 47.1 + 47.1 + 47) / 4, 1e-9);
  EXPECT_NEAR(c.longitude.Degrees(), (8 + 8 + 8.1 + 8) / 4, 1e-9);

  std::vector<GeoPoint> closed = open;
  closed.push_back(open.front());
  const AirspacePolygon b(closed);
  EXPECT_EQ(b.GetPoints().size(), 4u);
}

TEST(AirspaceModel, PolygonIntersections)
{
  Square s;
  const auto &proj = s.projection;
  const GeoPoint west_edge_crossing = FromDegrees(47.1, 8.0);

  /* outside to inside: one pair, entry and exit the same entry point */
  auto v = s.polygon.Intersects(FromDegrees(47.1, 7.9), FromDegrees(47.1, 8.1), proj);
  ASSERT_EQ(v.size(), 1u);
  ExpectNear(v[0].first, west_edge_crossing, 150, "entry");
  EXPECT_EQ(v[0].first, v[0].second);

  /* inside to outside: from the start to the exit */
  const GeoPoint inside = FromDegrees(47.1, 8.1);
  v = s.polygon.Intersects(inside, FromDegrees(47.1, 8.3), proj);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].first, inside);
  ExpectNear(v[0].second, FromDegrees(47.1, 8.2), 150, "exit");

  /* right through: entry to exit */
  v = s.polygon.Intersects(FromDegrees(47.1, 7.9), FromDegrees(47.1, 8.3), proj);
  ASSERT_EQ(v.size(), 1u);
  ExpectNear(v[0].first, west_edge_crossing, 150, "through entry");
  ExpectNear(v[0].second, FromDegrees(47.1, 8.2), 150, "through exit");

  /* wholly inside: nothing crossed */
  EXPECT_TRUE(s.polygon.Intersects(FromDegrees(47.05, 8.05),
                                   FromDegrees(47.15, 8.15), proj).empty());

  /* wholly outside */
  EXPECT_TRUE(s.polygon.Intersects(FromDegrees(47.3, 7.9),
                                   FromDegrees(47.3, 8.3), proj).empty());

  /* starting on the east edge, which the ring test leaves outside: the
     pair begins at the start */
  const GeoPoint on_edge = FromDegrees(47.1, 8.2);
  ASSERT_FALSE(s.polygon.Inside(on_edge));
  v = s.polygon.Intersects(on_edge, FromDegrees(47.1, 7.9), proj);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].first, on_edge);
  ExpectNear(v[0].second, west_edge_crossing, 150, "exit after edge start");

  v = s.polygon.Intersects(on_edge, FromDegrees(47.1, 8.1), proj);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].first, on_edge);
  EXPECT_EQ(v[0].second, on_edge);

  /* heading away, the border point itself still counts as touched */
  v = s.polygon.Intersects(on_edge, FromDegrees(47.1, 8.3), proj);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].first, on_edge);
  EXPECT_EQ(v[0].second, on_edge);
}

TEST(AirspaceModel, CircleIntersections)
{
  const GeoPoint center = FromDegrees(47, 8);
  const FlatProjection proj(center);
  const AirspaceCircle circle(center, 5000);

  const GeoPoint west_10 = FindLatitudeLongitude(center, Angle::Degrees(270), 10000);
  const GeoPoint east_2 = FindLatitudeLongitude(center, Angle::Degrees(90), 2000);
  const GeoPoint east_10 = FindLatitudeLongitude(center, Angle::Degrees(90), 10000);
  const GeoPoint west_2 = FindLatitudeLongitude(center, Angle::Degrees(270), 2000);

  /* outside to inside: from the entry to the crossing beyond the end */
  auto v = circle.Intersects(west_10, east_2, proj);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_NEAR(center.Distance(v[0].first), 5000, 50);
  EXPECT_NEAR(center.Distance(v[0].second), 5000, 50);
  EXPECT_LT(v[0].first.longitude, center.longitude);
  EXPECT_GT(v[0].second.longitude, east_2.longitude);

  /* wholly inside: from the start to the crossing beyond the end */
  v = circle.Intersects(west_2, east_2, proj);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].first, west_2);
  EXPECT_NEAR(center.Distance(v[0].second), 5000, 50);
  EXPECT_GT(v[0].second.longitude, east_2.longitude);

  /* through */
  v = circle.Intersects(west_10, east_10, proj);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_LT(v[0].first.longitude, center.longitude);
  EXPECT_GT(v[0].second.longitude, center.longitude);

  /* stopping short of the circle, passing it, and of no length */
  EXPECT_TRUE(circle.Intersects(east_10, FindLatitudeLongitude(center, Angle::Degrees(90), 7000),
                                proj).empty());
  EXPECT_TRUE(circle.Intersects(FindLatitudeLongitude(west_10, Angle::Zero(), 8000),
                                FindLatitudeLongitude(east_10, Angle::Zero(), 8000),
                                proj).empty());
  EXPECT_TRUE(circle.Intersects(west_2, west_2, proj).empty());

  /* leaving behind */
  v = circle.Intersects(east_2, east_10, proj);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].first, east_2);
  EXPECT_NEAR(center.Distance(v[0].second), 5000, 50);
}

TEST(AirspaceModel, ClosestPoint)
{
  Square s;
  const auto &proj = s.projection;

  /* outside: the nearest border point, on an edge or at a corner */
  ExpectNear(s.polygon.ClosestPoint(FromDegrees(47.1, 7.9), proj),
             FromDegrees(47.1, 8.0), 150, "edge");
  ExpectNear(s.polygon.ClosestPoint(FromDegrees(47.3, 8.3), proj),
             FromDegrees(47.2, 8.2), 150, "corner");
  /* inside: still the border */
  ExpectNear(s.polygon.ClosestPoint(FromDegrees(47.19, 8.1), proj),
             FromDegrees(47.2, 8.1), 150, "inside");
  EXPECT_NEAR(s.polygon.DistanceToBorder(FromDegrees(47.19, 8.1), proj),
              FromDegrees(47.19, 8.1).EllipsoidDistance(FromDegrees(47.2, 8.1)), 150);

  const GeoPoint center = FromDegrees(47, 8);
  const AirspaceCircle circle(center, 5000);
  const GeoPoint in = FindLatitudeLongitude(center, Angle::Degrees(45), 1000);
  EXPECT_EQ(circle.ClosestPoint(in, proj), in);
  const GeoPoint out = FindLatitudeLongitude(center, Angle::Degrees(45), 8000);
  const GeoPoint closest = circle.ClosestPoint(out, proj);
  EXPECT_NEAR(center.Distance(closest), 5000, 1e-3);
  EXPECT_NEAR(center.Bearing(closest).Degrees(), center.Bearing(out).Degrees(), 1e-6);
  EXPECT_NEAR(circle.DistanceToBorder(out, proj), center.Distance(out) - 5000, 1e-6);
  EXPECT_NEAR(circle.DistanceToBorder(in, proj), 5000 - center.Distance(in), 1e-6);
}
