#include "Foundation/Math/DiffFilter.hpp"
#include "Foundation/Math/LowPassFilter.hpp"

#include <gtest/gtest.h>

#include <cmath>

TEST(LowPassFilter, DesignLimits)
{
  LowPassFilter f;
  EXPECT_FALSE(f.Design(5, true));   // f = 0.1469
  EXPECT_TRUE(f.Design(10, true));   // f = 0.0734
  EXPECT_FALSE(f.Design(12.4, false));
  EXPECT_TRUE(f.Design(12.5, false));
  EXPECT_FALSE(f.Design(0, true));
  EXPECT_FALSE(f.Design(-10, true));
  EXPECT_FALSE(f.Design(NAN, false));
}

TEST(LowPassFilter, FailedDesignKeepsFilter)
{
  LowPassFilter a, b;
  ASSERT_TRUE(a.Design(20, true));
  ASSERT_TRUE(b.Design(20, true));
  a.Reset(1);
  b.Reset(1);
  EXPECT_FALSE(a.Design(1, true));
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(a.Update(i), b.Update(i));
}

TEST(LowPassFilter, ResponseAndUnitGain)
{
  for (bool bessel : {true, false}) {
    SCOPED_TRACE(bessel);
    LowPassFilter f;
    ASSERT_TRUE(f.Design(20, bessel));
    EXPECT_EQ(f.Reset(3), 3.);
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(f.Update(3), 3.);

    // a step settles at the new level
    f.Reset(0);
    double y = 0;
    for (int i = 0; i < 200; ++i)
      y = f.Update(1);
    EXPECT_NEAR(y, 1, 1e-9);

    // a fast oscillation is damped
    f.Reset(0);
    double peak = 0;
    for (int i = 0; i < 200; ++i) {
      y = f.Update(i % 2 ? 1 : -1);
      if (i > 50)
        peak = std::max(peak, std::fabs(y));
    }
    EXPECT_LT(peak, 0.05);
  }

  // after a fresh design the history is zero
  LowPassFilter f;
  ASSERT_TRUE(f.Design(20, true));
  EXPECT_LT(f.Update(1), 0.1);
}

TEST(DiffFilter, SlopeOfRamp)
{
  DiffFilter d;
  d.Reset(100, 2);
  EXPECT_NEAR(d.Update(102), 2.0690, 0.00005);
  EXPECT_NEAR(d.Update(104) / 2, 1.0345, 0.00005);

  d.Reset(5, 0);
  EXPECT_EQ(d.Update(5), 0.);
}
