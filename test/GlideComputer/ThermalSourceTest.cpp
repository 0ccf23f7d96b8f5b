#include "FlatTerrainTestUtil.hpp"
#include "support/ReplayHarness.hpp"
#include "GlideComputer/Thermal/ThermalSource.hpp"

#include <gtest/gtest.h>

namespace {

/** A climb of 60 s at 1.5 m/s in @p wind over flat terrain. */
DerivedInfo
ClimbInWind(const RasterTerrain &terrain, SpeedVector wind)
{
  SyntheticFlight f(GeoPoint::FromDegrees(7.5, 46.5), 900, 36000);
  f.Wind(wind);
  f.Stand(5).GroundRoll(10, 25).AeroTow(30, 30, 5);
  f.Glide(20, 25, 1).Circle(90, 25, 20, 1.5).Glide(30, 25, 1);

  ReplayRig rig(ComputerSettings{}, nullptr, &terrain);
  for (const auto &r : f.records)
    rig.Feed(r);
  return rig.Calculated();
}

} // namespace

TEST(ThermalSource, OnFlatTerrain)
{
  FlatTerrain t;
  const GeoPoint thermal = GeoPoint::FromDegrees(7.5, 46.5);
  const SpeedVector wind(Angle::Degrees(0), 4);

  const auto s = EstimateThermalSource(&t.terrain, thermal, 1200, 2, wind);
  EXPECT_NEAR(s.ground_height, 200, 1);
  /* (1200 m - 200 m) / 2 m/s = 500 s upwind at 4 m/s */
  EXPECT_NEAR(thermal.Distance(s.location), 2000, 20);
  EXPECT_NEAR(thermal.Bearing(s.location).Degrees(), 0, 1);
}

TEST(ThermalSource, StrongWindOverWeakLiftRecordsNone)
{
  FlatTerrain t;

  const DerivedInfo light = ClimbInWind(t.terrain, SpeedVector(Angle::Degrees(270), 5));
  ASSERT_TRUE(light.last_thermal.IsDefined());
  ASSERT_TRUE(light.wind_available);
  ASSERT_EQ(light.thermal_locator.source_count, 1u);
  const ThermalSource &s = light.thermal_locator.sources[0];
  EXPECT_NEAR(s.ground_height, 200, 1);
  EXPECT_NEAR(s.lift_rate, light.last_thermal.lift_rate, 1e-9);

  const DerivedInfo strong = ClimbInWind(t.terrain, SpeedVector(Angle::Degrees(270), 20));
  ASSERT_TRUE(strong.last_thermal.IsDefined());
  ASSERT_TRUE(strong.wind_available);
  EXPECT_GT(strong.wind.norm, 10 * strong.last_thermal.lift_rate);
  EXPECT_EQ(strong.thermal_locator.source_count, 0u);
}
