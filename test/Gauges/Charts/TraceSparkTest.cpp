#include "Gauges/Charts/TraceSparkRenderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

bool
Same(ChartPoint p, ChartPoint q)
{
  return p.x == q.x && p.y == q.y;
}

} // namespace

TEST(TraceSpark, EqualValuesFillTheWidth)
{
  const std::vector<double> v(30, 1.5);
  ChartPoint newest;
  const auto areas = TraceSparkAreas(v, newest);
  ASSERT_EQ(areas.size(), 30u);
  /* one area per pair of neighbours, all lift, from 0 to 29 */
  EXPECT_TRUE(Same(areas.front().a, {0, 0}));
  EXPECT_TRUE(Same(areas.back().b, {29, 1.5}));
  for (std::size_t j = 1; j < areas.size(); ++j) {
    EXPECT_TRUE(areas[j].lift);
    EXPECT_TRUE(Same(areas[j].a, {j - 1., 1.5}));
  }
  EXPECT_TRUE(Same(newest, {29, 1.5}));
}

TEST(TraceSpark, SignChangeMeetsHalfWay)
{
  const double v[] = {1, -2};
  ChartPoint newest;
  const auto areas = TraceSparkAreas(v, newest);
  ASSERT_EQ(areas.size(), 3u);
  /* the lift area is closed at 0.5 on the zero line, the sink area
     starts there: no interpolation */
  EXPECT_TRUE(Same(areas[1].a, {0, 1}));
  EXPECT_TRUE(Same(areas[1].b, {0.5, 0}));
  EXPECT_TRUE(areas[1].lift);
  EXPECT_TRUE(Same(areas[2].a, {0.5, 0}));
  EXPECT_TRUE(Same(areas[2].b, {1, -2}));
  EXPECT_FALSE(areas[2].lift);
  EXPECT_TRUE(Same(newest, {1, -2}));

  /* zeros draw nothing; leaving zero draws in the new sample's colour */
  const double z[] = {0, 0, -1};
  const auto zero_areas = TraceSparkAreas(z, newest);
  ASSERT_EQ(zero_areas.size(), 1u);
  EXPECT_FALSE(zero_areas[0].lift);
  EXPECT_TRUE(Same(zero_areas[0].a, {1, 0}));
}

TEST(TraceSpark, Ranges)
{
  const auto span = [](std::vector<double> y) {
    return std::pair{*std::min_element(y.begin(), y.end()),
                     *std::max_element(y.begin(), y.end())};
  };

  /* centred: -0.5 .. 2 spans -2 .. 2 */
  const std::vector<double> samples{-0.5, 0.3, 2, 1};
  EXPECT_EQ(span(TraceSparkYRange(samples, true, 0, 0)),
            (std::pair{-2., 2.}));
  /* the vario range is kept symmetric too */
  EXPECT_EQ(span(TraceSparkYRange(samples, true, 3, -1)),
            (std::pair{-3., 3.}));
  /* not centred: zero is in anyway, even with a MacCready value of 0 */
  const std::vector<double> climbs{1, 1.5, 2};
  EXPECT_EQ(span(TraceSparkYRange(climbs, false, 0, 0)),
            (std::pair{0., 2.}));
  /* an all-zero trace spans 0 .. 1 */
  const std::vector<double> zeros(5, 0);
  EXPECT_EQ(span(TraceSparkYRange(zeros, false, 0, 0)),
            (std::pair{0., 1.}));
}

TEST(TraceSpark, FewSamplesStartAtTheLeft)
{
  const std::vector<double> v{0.5, 1, 1.5};
  ChartPoint newest;
  const auto areas = TraceSparkAreas(v, newest);
  ASSERT_FALSE(areas.empty());
  EXPECT_EQ(areas.front().a.x, 0);
  EXPECT_TRUE(Same(newest, {2, 1.5}));
}
