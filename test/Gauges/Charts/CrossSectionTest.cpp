#include "Gauges/Charts/CrossSectionRenderer.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "TaskGlide/GlideSettings.hpp"
#include "TaskGlide/SpeedVector.hpp"

#include <gtest/gtest.h>

#include <vector>

TEST(CrossSection, HeightRange)
{
  const struct {
    double altitude, min, max;
  } cases[] = {
    {1500, 0, 3300},
    {0, 0, 3300},
    {2300, 0, 3300},
    {2400, 0, 3400},
    {5000, 1700, 6000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.altitude);
    const CrossSectionHeights h = GetCrossSectionHeights(c.altitude);
    EXPECT_DOUBLE_EQ(h.min, c.min);
    EXPECT_DOUBLE_EQ(h.max, c.max);
  }
}

TEST(CrossSection, LakeSplitsTheTerrainAtTheMidpoints)
{
  /* 64 samples over 63 km: terrain, a lake from sample 20, terrain
     again from sample 40 */
  std::vector<std::int16_t> samples(64, 500);
  for (unsigned i = 20; i < 40; ++i)
    samples[i] = -31000;
  samples[50] = 100;

  const auto polygons = BuildCrossSectionPolygons(samples, 63, 200);
  ASSERT_EQ(polygons.size(), 3u);
  EXPECT_FALSE(polygons[0].water);
  EXPECT_TRUE(polygons[1].water);
  EXPECT_FALSE(polygons[2].water);

  /* closed at the bottom, meeting halfway between the samples */
  EXPECT_DOUBLE_EQ(polygons[0].points.front().x, 0);
  EXPECT_DOUBLE_EQ(polygons[0].points.back().x, 19.5);
  EXPECT_DOUBLE_EQ(polygons[0].points.back().y, 200);
  EXPECT_DOUBLE_EQ(polygons[1].points.front().x, 19.5);
  EXPECT_DOUBLE_EQ(polygons[1].points.back().x, 39.5);
  EXPECT_DOUBLE_EQ(polygons[2].points.front().x, 39.5);
  EXPECT_DOUBLE_EQ(polygons[2].points.back().x, 63);
  /* water lies at 0, below the view's bottom: clamped up to it; a
     point under the bottom too */
  EXPECT_DOUBLE_EQ(polygons[1].points[1].y, 200);
  EXPECT_DOUBLE_EQ(polygons[2].points[1 + 10].y, 200);
  EXPECT_DOUBLE_EQ(polygons[0].points[1].y, 500);
  /* at most 66 points each */
  for (const auto &p : polygons)
    EXPECT_LE(p.points.size(), 66u);
}

TEST(CrossSection, NoDataLeavesGaps)
{
  std::vector<std::int16_t> none(64, -32768);
  EXPECT_TRUE(BuildCrossSectionPolygons(none, 10, 0).empty());

  std::vector<std::int16_t> gap(64, 300);
  for (unsigned i = 10; i < 12; ++i)
    gap[i] = -32768;
  const auto polygons = BuildCrossSectionPolygons(gap, 63, 0);
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_DOUBLE_EQ(polygons[0].points.back().x, 9.5);
  EXPECT_DOUBLE_EQ(polygons[1].points.front().x, 11.5);
}

TEST(CrossSection, GlideLineEndsAtTheArrivalHeightOrAtZero)
{
  GlideSettings settings;
  settings.SetDefaults();
  const GlidePolar polar(0);
  const GeoVector vector{50000, Angle::Zero()};

  /* high enough: to the end of the section, lower than the start */
  const auto high = GetCrossSectionGlideLine(settings, polar, vector, 3000,
                                             SpeedVector::Zero());
  ASSERT_TRUE(high.has_value());
  EXPECT_DOUBLE_EQ(high->from.x, 0);
  EXPECT_DOUBLE_EQ(high->from.y, 3000);
  EXPECT_DOUBLE_EQ(high->to.x, 50000);
  EXPECT_GT(high->to.y, 0);
  EXPECT_LT(high->to.y, 3000);

  /* low: the line meets height 0 before the end, on the same slope */
  const auto low = GetCrossSectionGlideLine(settings, polar, vector, 500,
                                            SpeedVector::Zero());
  ASSERT_TRUE(low.has_value());
  EXPECT_DOUBLE_EQ(low->to.y, 0);
  EXPECT_GT(low->to.x, 0);
  EXPECT_LT(low->to.x, 50000);
  EXPECT_NEAR((3000 - high->to.y) / 50000, 500 / low->to.x, 1e-9);

  /* a head wind steepens it */
  const auto head = GetCrossSectionGlideLine(settings, polar, vector, 3000,
                                             SpeedVector(Angle::Zero(), 10));
  ASSERT_TRUE(head.has_value());
  EXPECT_LT(head->to.y, high->to.y);

  /* no polar, no line */
  const GlidePolar invalid = GlidePolar::Invalid();
  EXPECT_FALSE(GetCrossSectionGlideLine(settings, invalid, vector, 3000,
                                        SpeedVector::Zero()).has_value());
}
