#include "Gauges/Charts/ThermalBandRenderer.hpp"
#include "FlightData/ThermalBand.hpp"

#include <gtest/gtest.h>

namespace {

/** A climb at @p rate m/s for @p seconds from @p h0. */
ThermalBand
Climb(double h0, double rate, unsigned seconds)
{
  ThermalBand band;
  band.Reset();
  for (unsigned t = 0; t <= seconds; ++t)
    band.Add(1000 + t, h0 + rate * t);
  return band;
}

} // namespace

TEST(ThermalBandData, ValidityHeightsAndClimb)
{
  ThermalBand one;
  one.Reset();
  one.Add(1000, 800);
  EXPECT_EQ(one.size, 1u);
  EXPECT_FALSE(IsThermalBandValid(one));

  /* 20 s to the top: too short */
  EXPECT_FALSE(IsThermalBandValid(Climb(800, 2, 20)));

  const ThermalBand band = Climb(800, 2, 100);
  ASSERT_TRUE(IsThermalBandValid(band));
  EXPECT_DOUBLE_EQ(GetThermalBandHeight(band, 0), band.h0 + 0.5 * band.dh);
  /* the top slice by how far it was filled */
  const unsigned top = band.size - 1;
  EXPECT_DOUBLE_EQ(GetThermalBandHeight(band, top),
                   band.h0 + (top - 1 + band.slices[top].n + 0.5) * band.dh);
  EXPECT_NEAR(GetThermalBandMaxClimb(band), 2, 0.2);

  /* the polygon climbs at 2 m/s from the base up, heights above e */
  const auto polygon = ThermalBandPolygon(band, 300);
  ASSERT_EQ(polygon.size(), band.size);
  EXPECT_NEAR(polygon[3].x, 2, 0.2);
  EXPECT_DOUBLE_EQ(polygon[3].y, GetThermalBandHeight(band, 3) - 300);
}

TEST(MacCreadyRiskCurve, TagOnlyWhereAPointQualifies)
{
  /* nothing without a MacCready value or a range */
  EXPECT_TRUE(ComputeMacCreadyRiskCurve(0, 0.5, 300, 1500, 0, 0, 1000)
              .points.empty());
  EXPECT_TRUE(ComputeMacCreadyRiskCurve(2, 0.5, 300, 1500, 0, 500, 500)
              .points.empty());

  /* gamma 0: the full value everywhere; the tag skips heights at or
     below the ground: -100, -68.75, -37.5, -6.25, then 25 */
  const auto flat = ComputeMacCreadyRiskCurve(2, 0, 300, 1500, 0, -100, 900);
  ASSERT_EQ(flat.points.size(), 33u);
  EXPECT_DOUBLE_EQ(flat.points.front().y, -100);
  EXPECT_DOUBLE_EQ(flat.points.back().y, 900);
  ASSERT_TRUE(flat.tag);
  EXPECT_DOUBLE_EQ(flat.tag->y, 25);
  EXPECT_DOUBLE_EQ(flat.tag->x, 2);

  /* gamma 1: the value scales with the working band; the first point
     above 0.3 × MC is a third up from the safety height */
  const auto linear = ComputeMacCreadyRiskCurve(2, 1, 300, 1300, 0, 0, 1600);
  ASSERT_TRUE(linear.tag);
  EXPECT_DOUBLE_EQ(linear.tag->y, 650);
  EXPECT_NEAR(linear.tag->x, 0.7, 1e-9);

  /* the whole range below the safety height: no point qualifies, so
     no tag (it would sit at (0, 0), in the chart's corner) */
  const auto low = ComputeMacCreadyRiskCurve(2, 1, 300, 1300, 0, 0, 250);
  EXPECT_EQ(low.points.size(), 33u);
  EXPECT_FALSE(low.tag);
}
