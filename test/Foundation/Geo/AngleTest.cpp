#include "Foundation/Geo/Angle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kFull = 6.28318530718;
constexpr double kPi = 3.141592653589793;

Angle Deg(double d) { return Angle::Degrees(d); }

} // namespace

TEST(Angle, AsBearingUsesProgramFullTurn)
{
  EXPECT_DOUBLE_EQ(Angle::Radians(-0.1).AsBearing().Radians(), 6.18318530718);
  EXPECT_EQ(Angle::Radians(kFull).AsBearing().Radians(), 0.);
  // 2π at double precision is below the program's full turn and stays
  EXPECT_EQ(Angle::Radians(2 * kPi).AsBearing().Radians(), 6.283185307179586);
  // a tiny negative value must not come out as the full turn itself
  const double tiny = Angle::Radians(-1e-20).AsBearing().Radians();
  EXPECT_GE(tiny, 0.);
  EXPECT_LT(tiny, kFull);
  EXPECT_TRUE(std::isnan(Angle::Radians(NAN).AsBearing().Radians()));
}

TEST(Angle, AsDelta)
{
  EXPECT_EQ(Angle::Radians(kPi).AsDelta().Radians(), kPi);
  // the full turn exceeds 2π: -π comes out just above π
  EXPECT_NEAR(Angle::Radians(-kPi).AsDelta().Radians(), kPi, 1e-11);
  EXPECT_GT(Angle::Radians(-kPi).AsDelta().Radians(), 0.);
  EXPECT_DOUBLE_EQ(Angle::Radians(4.0).AsDelta().Radians(), 4.0 - kFull);
  EXPECT_TRUE(std::isnan(Angle::Radians(NAN).AsDelta().Radians()));
}

TEST(Angle, HugeAndInfiniteValues)
{
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(Angle::Radians(inf).AsBearing().Radians(), 0.);
  EXPECT_EQ(Angle::Radians(-inf).AsBearing().Radians(), 0.);
  EXPECT_EQ(Angle::Radians(inf).AsDelta().Radians(), 0.);
  EXPECT_EQ(Angle::Radians(-inf).AsDelta().Radians(), 0.);

  for (double x : {10000., -10000., 6433.98175455232, -6500.}) {
    // the loop path's answer, computed the slow way
    double expected = x;
    while (expected < 0)
      expected += kFull;
    while (expected >= kFull)
      expected -= kFull;
    SCOPED_TRACE(x);
    const double bearing = Angle::Radians(x).AsBearing().Radians();
    EXPECT_GE(bearing, 0.);
    EXPECT_LT(bearing, kFull);
    // compare on the circle: 1024 turns may come out as 0 or just below a turn
    EXPECT_NEAR(Angle::Radians(bearing - expected).AsDelta().Radians(), 0, 1e-9);

    const double delta = Angle::Radians(x).AsDelta().Radians();
    EXPECT_GT(delta, -kPi);
    EXPECT_LE(delta, kPi + 1e-11);
    EXPECT_NEAR(Angle::Radians(delta - expected).AsDelta().Radians(), 0, 1e-9);
  }

  // a huge value must not take the loop path (it would take ages)
  EXPECT_GE(Angle::Radians(1e300).AsBearing().Radians(), 0.);
}

TEST(Angle, IsBetweenAndInRange)
{
  struct Case { double x, start, end; bool expected; };
  const Case cases[] = {
    {0, 350, 10, true},
    {355, 350, 10, true},
    {350, 350, 10, true},
    {10, 350, 10, true},
    {20, 350, 10, false},
    {180, 350, 10, false},
    {180, 10, 350, true},
    {0, 10, 350, false},
    {30, 30, 30, true},
    {31, 30, 30, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " in " << c.start << ".." << c.end);
    EXPECT_EQ(Deg(c.x).IsBetween(Deg(c.start), Deg(c.end)), c.expected);
  }
  EXPECT_FALSE(Angle::Radians(NAN).IsBetween(Deg(0), Deg(90)));

  EXPECT_TRUE(Deg(359).IsInRange(Deg(1), Deg(3)));
  EXPECT_FALSE(Deg(355).IsInRange(Deg(1), Deg(3)));
  EXPECT_TRUE(Deg(359).CompareRoughly(Deg(1), Deg(2.5)));
}

TEST(Angle, FractionAndHalfAngle)
{
  // the middle of the shorter arc, not normalised
  EXPECT_NEAR(Deg(350).Fraction(Deg(10), 0.5).Degrees(), 360, 1e-6);
  EXPECT_NEAR(Deg(10).Fraction(Deg(350), 0.5).Degrees(), 0, 1e-6);
  EXPECT_NEAR(Deg(10).Fraction(Deg(50), 0.25).Degrees(), 20, 1e-6);
  EXPECT_EQ(Deg(10).Fraction(Deg(10), 0.7), Deg(10));

  EXPECT_NEAR(Deg(10).HalfAngle(Deg(50)).Degrees(), 210, 1e-6);
  EXPECT_NEAR(Deg(350).HalfAngle(Deg(10)).Degrees(), 180, 1e-6);
  EXPECT_NEAR(Deg(30).HalfAngle(Deg(30)).Degrees(), 210, 1e-6);

  EXPECT_NEAR(Deg(270).Reciprocal().Degrees(), 90, 1e-6);
  EXPECT_NEAR(Deg(-30).AbsoluteDegrees(), 30, 1e-9);
  EXPECT_EQ(Angle::Degrees(1).Degrees(), 57.2957795131 * (kPi / 180));
}

TEST(Angle, FastTrigonometry)
{
  EXPECT_EQ(FastCosine(0.), 1.);
  EXPECT_EQ(FastSine(kPi / 2), 1.);
  // the table is built with the program's full turn
  EXPECT_NEAR(FastSine(kPi), -2.07e-13, 0.01e-13);
  EXPECT_EQ(FastCosine(Angle::Degrees(60)), 0.4995571125449327);
  EXPECT_EQ(FastCosine(Angle::Degrees(60)), FastTrig::kSineTable[1707]);

  // small negative angles and angles beyond a turn wrap
  for (double x : {-1.0, -30.0, 7.0, 100.0}) {
    SCOPED_TRACE(x);
    EXPECT_NEAR(FastSine(x), std::sin(x), 2e-3);
    EXPECT_NEAR(FastCosine(x), std::cos(x), 2e-3);
  }

  const auto [s, c] = Deg(30).SinCos();
  EXPECT_DOUBLE_EQ(s, 0.5);
  EXPECT_DOUBLE_EQ(c, std::sqrt(3.) / 2);
}
