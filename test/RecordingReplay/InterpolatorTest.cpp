#include "RecordingReplay/CatmullRomInterpolator.hpp"

#include <gtest/gtest.h>

TEST(CatmullRom, WeightsAtTheEndsPickTheMiddlePoints)
{
  const auto w0 = CatmullRomInterpolator::Weights(0);
  EXPECT_DOUBLE_EQ(w0[0], 0);
  EXPECT_DOUBLE_EQ(w0[1], 1);
  EXPECT_DOUBLE_EQ(w0[2], 0);
  EXPECT_DOUBLE_EQ(w0[3], 0);

  const auto w1 = CatmullRomInterpolator::Weights(1);
  EXPECT_NEAR(w1[0], 0, 1e-12);
  EXPECT_NEAR(w1[1], 0, 1e-12);
  EXPECT_NEAR(w1[2], 1, 1e-12);
  EXPECT_NEAR(w1[3], 0, 1e-12);

  /* the weights always sum to one: a still aircraft stays still */
  for (double u : {0.1, 0.25, 0.5, 0.9}) {
    const auto w = CatmullRomInterpolator::Weights(u);
    EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1, 1e-12) << u;
  }
}

TEST(CatmullRom, PointsNotLaterThanTheLastAreIgnored)
{
  CatmullRomInterpolator i;
  const auto at = [](double lat) { return GeoPoint::FromDegrees(8, lat); };
  i.Update(10, at(47.0), 100, 90);
  i.Update(10, at(48.0), 999, 999);   /* same time */
  i.Update(9, at(48.0), 999, 999);    /* earlier */
  EXPECT_EQ(i.GetCount(), 1u);
  i.Update(14, at(47.1), 110, 100);
  i.Update(18, at(47.2), 120, 110);
  EXPECT_FALSE(i.Ready());
  i.Update(22, at(47.3), 130, 120);
  ASSERT_TRUE(i.Ready());
  i.Update(26, at(47.4), 140, 130);
  EXPECT_EQ(i.GetCount(), 4u);
  EXPECT_DOUBLE_EQ(i.GetPoint(0).time, 14);

  /* at the middle points' times: those points */
  const auto p1 = i.Interpolate(18), p2 = i.Interpolate(22);
  EXPECT_NEAR(p1.location.latitude.Degrees(), 47.2, 1e-9);
  EXPECT_NEAR(p1.gps_altitude, 120, 1e-9);
  EXPECT_NEAR(p2.location.latitude.Degrees(), 47.3, 1e-9);
  EXPECT_NEAR(p2.baro_altitude, 120, 1e-9);

  /* evenly spaced points on a line: linear in between */
  const auto mid = i.Interpolate(20);
  EXPECT_NEAR(mid.location.latitude.Degrees(), 47.25, 1e-9);
  EXPECT_NEAR(mid.location.longitude.Degrees(), 8, 1e-9);
  EXPECT_NEAR(mid.gps_altitude, 125, 1e-9);

  i.Reset();
  EXPECT_EQ(i.GetCount(), 0u);
}
