#include "Task/Shapes/FAITriangleArea.hpp"
#include "Task/Shapes/FAITriangleRules.hpp"
#include "Task/TaskTestUtil.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace FAITriangleRules;

TEST(FAITriangle, LegProportions)
{
  struct Case {
    double a, b, c;
    bool reduced;
    bool fai;
  };
  const Case cases[] = {
    {100e3, 100e3, 100e3, false, true},
    /* 40 < 0.28 × 240 */
    {100e3, 100e3, 40e3, false, false},
    /* 800 km is large: each leg between 200 and 360 km */
    {300e3, 300e3, 200e3, false, true},
    {300e3, 300e3, 200e3, true, true},
    {400e3, 250e3, 150e3, false, false},
    /* 600 km is large only from 500 km on */
    {270e3, 180e3, 150e3, true, true},
    {270e3, 180e3, 150e3, false, false},
    {36e3, 35e3, 29e3, false, true},
    /* a large triangle with one leg above 45 % */
    {460e3, 280e3, 260e3, false, false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsFAITriangle(c.a, c.b, c.c, c.reduced), c.fai)
      << c.a << " " << c.b << " " << c.c << " " << c.reduced;

  /* the editor's filter also wants every leg of 2 km */
  EXPECT_TRUE(IsFAITriangleWithMinLegs(2000, 2000, 2000, false));
  EXPECT_TRUE(IsFAITriangle(1900, 1900, 1900, false));
  EXPECT_FALSE(IsFAITriangleWithMinLegs(1900, 1900, 1900, false));
}

namespace {

/**
 * Is the triangle A, B, C FAI, allowing the legs a relative @p slack?  The
 * corners are built with the plane law of cosines, so the legs on the ellipsoid
 * miss their limits by a little; at the large-triangle threshold either rule
 * may apply.
 */
bool
IsFAI(const GeoPoint &a, const GeoPoint &b, const GeoPoint &c, bool reduced, double slack)
{
  const double ab = a.EllipsoidDistance(b), bc = b.EllipsoidDistance(c),
    ca = c.EllipsoidDistance(a);
  const double total = ab + bc + ca;
  const double t = slack * total;
  const double shortest = std::min({ab, bc, ca}), longest = std::max({ab, bc, ca});
  const bool large = shortest >= 0.25 * total - t && longest <= 0.45 * total + t;
  const bool small = shortest >= 0.28 * total - t;
  const double threshold = GetLargeThreshold(reduced);
  if (std::fabs(total - threshold) <= t)
    return large || small;
  return total >= threshold ? large : small;
}

} // namespace

TEST(FAITriangle, AreaForA100KmLeg)
{
  const GeoPoint a = GeoPoint::FromDegrees(10, 50);
  const GeoPoint b = TaskTest::Offset(a, 90, 100000);

  std::array<GeoPoint, FAI_TRIANGLE_AREA_MAX_POINTS> area;
  const GeoPoint *end = GenerateFAITriangleArea(area, a, b, false, false);
  /* pieces 1 (10 points), 8 on the far limit (10) and 9 (the corner and 9 more) */
  ASSERT_EQ(end - area.data(), 30);

  const double p = a.EllipsoidDistance(b);
  for (const GeoPoint *i = area.data(); i != end; ++i) {
    /* every corner keeps the triangle FAI, on the left of A→B (north) */
    EXPECT_TRUE(IsFAI(a, b, *i, false, 1e-3)) << (i - area.data());
    EXPECT_GT(i->latitude.Degrees(), 50);

    /* the totals lie between P / 0.44 and P / 0.28 */
    const double total = p + a.EllipsoidDistance(*i) + b.EllipsoidDistance(*i);
    EXPECT_GE(total, p / 0.44 - 100);
    EXPECT_LE(total, p / 0.28 + 100);
  }

  /* the first corner is the smallest triangle: both other legs 28 % of 227.3 km */
  EXPECT_NEAR(a.EllipsoidDistance(area[0]), 0.28 * p / 0.44, 50);
  EXPECT_NEAR(b.EllipsoidDistance(area[0]), 0.28 * p / 0.44, 50);

  /* the other side mirrors it */
  std::array<GeoPoint, FAI_TRIANGLE_AREA_MAX_POINTS> right;
  GenerateFAITriangleArea(right, a, b, true, false);
  EXPECT_LT(right[0].latitude.Degrees(), 50);
  EXPECT_NEAR(a.EllipsoidDistance(right[0]), a.EllipsoidDistance(area[0]), 1);
}

TEST(FAITriangle, AreaWithLargeTriangles)
{
  const GeoPoint a = GeoPoint::FromDegrees(10, 48);
  for (double leg : {200e3, 300e3}) {
    for (bool reduced : {false, true}) {
      const GeoPoint b = TaskTest::Offset(a, 60, leg);
      std::array<GeoPoint, FAI_TRIANGLE_AREA_MAX_POINTS> area;
      const GeoPoint *end = GenerateFAITriangleArea(area, a, b, false, reduced);
      EXPECT_GT(end - area.data(), 20);
      EXPECT_LE(end - area.data(), 90);
      for (const GeoPoint *i = area.data(); i != end; ++i)
        EXPECT_TRUE(IsFAI(a, b, *i, reduced, 1e-3))
          << leg << " " << reduced << " point " << (i - area.data());
    }
  }

  /* a room too small is never overrun; coinciding corners give nothing */
  std::array<GeoPoint, 5> small;
  EXPECT_EQ(GenerateFAITriangleArea(small, a, TaskTest::Offset(a, 0, 300e3), false, false),
            small.data() + small.size());
  EXPECT_EQ(GenerateFAITriangleArea(small, a, a, false, false), small.data());
}
