#include "Foundation/Geo/AtmosphericPressure.hpp"
#include "Foundation/Geo/Geoid.hpp"

#include <gtest/gtest.h>

TEST(AtmosphericPressure, StandardAtmosphere)
{
  EXPECT_NEAR(AtmosphericPressure::FromPressureAltitude(0).GetHectoPascal(), 1013.25, 1e-9);
  EXPECT_NEAR(AtmosphericPressure::ToPressureAltitude(AtmosphericPressure::Standard()), 0, 1e-9);

  // textbook standard atmosphere: about 899 hPa at 1000 m, 795 hPa at 2000 m
  EXPECT_NEAR(AtmosphericPressure::FromPressureAltitude(1000).GetHectoPascal(), 898.75, 0.1);
  EXPECT_NEAR(AtmosphericPressure::FromPressureAltitude(2000).GetHectoPascal(), 794.95, 0.1);

  for (double h : {-300., 0., 500., 3000., 10000.}) {
    SCOPED_TRACE(h);
    const auto p = AtmosphericPressure::FromPressureAltitude(h);
    EXPECT_NEAR(AtmosphericPressure::ToPressureAltitude(p), h, 1e-6);
  }
}

TEST(AtmosphericPressure, QNHConversions)
{
  const auto standard = AtmosphericPressure::Standard();
  for (double h : {0., 1000., 2500.}) {
    EXPECT_NEAR(standard.PressureToQNHAltitude(h), h, 1e-6);
    EXPECT_NEAR(standard.QNHAltitudeToPressureAltitude(h), h, 1e-6);
  }

  const auto high = AtmosphericPressure::HectoPascal(1023.25);
  const double altitude = high.PressureToQNHAltitude(1000);
  EXPECT_NEAR(altitude, 1083, 1.5);
  EXPECT_NEAR(high.QNHAltitudeToPressureAltitude(altitude), 1000, 1e-6);
  // about 8.3 m per hPa near the ground
  EXPECT_NEAR(high.PressureToQNHAltitude(0), 83, 1.5);

  const auto p = high.QNHAltitudeToStaticPressure(500);
  EXPECT_NEAR(high.StaticPressureToQNHAltitude(p), 500, 1e-6);
}

TEST(AtmosphericPressure, AirDensity)
{
  EXPECT_NEAR(AirDensity(0), 1.225, 1e-4);
  EXPECT_NEAR(AirDensityRatio(0), 1, 1e-4);
  EXPECT_NEAR(AirDensityRatio(3000), 1.16, 0.005);
  EXPECT_LT(AirDensity(5000), AirDensity(1000));
}

TEST(Geoid, Anchors)
{
  struct Case { double lat, lon; int separation; };
  const Case cases[] = {
    {50, 10, 47},
    {0, 0, 17},
    {90, 0, 15},
    {-88, 0, -28},
    {6, 78, -107},
    {-4, 148, 80},
    // nearest node
    {50.9, 9.1, 47},
    {-0.9, -0.9, 17},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.lat << "," << c.lon);
    EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(c.lon, c.lat)), c.separation);
  }

  // the table's extremes
  int lowest = 1000, highest = -1000;
  for (auto b : kGeoidTable) {
    lowest = std::min(lowest, int(b) - 127);
    highest = std::max(highest, int(b) - 127);
  }
  EXPECT_EQ(lowest, -107);
  // the sampling at cell centres gives 81 m at two nodes west of 4° S 148° E
  EXPECT_NEAR(highest, 80, 2);
}

TEST(Geoid, EdgesOfTheGrid)
{
  // 359.5° rounds to column 180: column 0 of its own row, not of the next
  for (double lat : {50., 0., -30., -88.}) {
    SCOPED_TRACE(lat);
    EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(359.5, lat)),
              GetGeoidSeparation(GeoPoint::FromDegrees(0, lat)));
    EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(-0.5, lat)),
              GetGeoidSeparation(GeoPoint::FromDegrees(0, lat)));
  }
  // western longitudes read the eastern columns
  EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(-10, 45)),
            GetGeoidSeparation(GeoPoint::FromDegrees(350, 45)));

  EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(0, -89.5)), 0);
  EXPECT_EQ(GetGeoidSeparation(GeoPoint::FromDegrees(0, -90)), 0);
  EXPECT_NE(GetGeoidSeparation(GeoPoint::FromDegrees(0, -88.9)), 0);
  EXPECT_EQ(GetGeoidSeparation(GeoPoint::Invalid()), 0);
  EXPECT_EQ(GetGeoidSeparation(GeoPoint(Angle::Radians(NAN), Angle::Zero())), 0);
}
