#include "Gauges/Charts/ChartRenderer.hpp"
#include "GlideComputer/Statistics/LeastSquares.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string
Tick(double value, double label_step, unsigned kind)
{
  char buffer[32];
  ChartRenderer::FormatTickValue(buffer, sizeof(buffer), value, label_step,
                                 kind);
  return buffer;
}

} // namespace

TEST(ChartAxis, IncludeAndFitScales)
{
  /* the first value makes the range a point: zero scale */
  ChartAxis a;
  a.Include(5, 200);
  EXPECT_FALSE(a.unscaled);
  EXPECT_EQ(a.min, 5);
  EXPECT_EQ(a.max, 5);
  EXPECT_EQ(a.scale, 0);
  EXPECT_EQ(a.ToPixels(123), 0);

  a.Include(15, 200);
  EXPECT_DOUBLE_EQ(a.scale, 20);
  EXPECT_EQ(a.ToPixels(10.04), 100);  /* truncated */
  EXPECT_EQ(a.ToPixels(4.99), 0);     /* toward zero, not down */

  /* a fitted span of 30 units is drawn at 2000 pixels a unit ... */
  ChartAxis f;
  f.Fit(100, 130, 300);
  EXPECT_EQ(f.scale, 2000);
  /* ... until an ordinary include spreads it again */
  f.Include(0, 300);
  EXPECT_DOUBLE_EQ(f.scale, 300. / 130);

  /* a fitted span above 50 is spread like any other */
  ChartAxis g;
  g.Fit(0, 60, 300);
  EXPECT_DOUBLE_EQ(g.scale, 5);

  /* far away values stay inside the integer range; NaN counts nothing */
  EXPECT_GT(f.ToPixels(1e300), 0);
  EXPECT_LT(f.ToPixels(-1e300), 0);
  g.Include(std::numeric_limits<double>::quiet_NaN(), 300);
  EXPECT_EQ(g.max, 60);
}

TEST(ChartGrid, StepDoublingAndLabels)
{
  struct Row {
    double range, step, label_step;
    double want_step, want_label;
  } rows[] = {
    /* 25 / 1 > 10, 25 / 2 > 10, 25 / 4 <= 10 */
    {25, 1, 1, 4, 4},
    {10, 1, 1, 1, 1},
    {10.5, 1, 0.5, 2, 1},
    {0, 250, 250, 250, 250},
    /* a broken step changes nothing (and does not hang) */
    {100, 0, 1, 0, 1},
    {std::numeric_limits<double>::infinity(), 1, 1, 1, 1},
  };
  for (const Row &r : rows) {
    double step = r.step, label = r.label_step;
    DoubleGridStep(r.range, step, label);
    EXPECT_EQ(step, r.want_step) << r.range;
    EXPECT_EQ(label, r.want_label) << r.range;
  }

  /* hours as time, of whole minutes */
  EXPECT_EQ(Tick(0.25, 0.25, 2), "0:15");
  EXPECT_EQ(Tick(0.5, 0.25, 2), "0:30");
  EXPECT_EQ(Tick(9.999, 0.25, 2), "9:59");
  EXPECT_EQ(Tick(-0.5, 0.25, 2), "-0:30");
  /* "%.1f" below a label step of 1, "%.0f" from 1 */
  EXPECT_EQ(Tick(1.5, 0.5, 1), "1.5");
  EXPECT_EQ(Tick(15, 5, 1), "15");
  EXPECT_EQ(Tick(2.5, 1, 1), "2");
}

TEST(ChartFrame, TitlesPlaceThePlot)
{
  const PixelRect rc{10, 20, 310, 220};
  /* no titles: the plot is the whole rectangle */
  const ChartFrame none = LayoutChartFrame(rc, {0, 0}, {0, 0}, 2, 30);
  EXPECT_EQ(none.chart, rc);

  /* a y title 10 wide moves the left edge by the minimum of 30, not by
     10 + 2P */
  const ChartFrame narrow = LayoutChartFrame(rc, {0, 0}, {10, 12}, 2, 30);
  EXPECT_EQ(narrow.chart.left, 40);
  EXPECT_EQ(narrow.chart.bottom, 220);
  EXPECT_EQ(narrow.y_title_bottom, 20 + 12 + 4);

  /* a wide one by its width and padding */
  const ChartFrame wide = LayoutChartFrame(rc, {0, 0}, {50, 12}, 2, 30);
  EXPECT_EQ(wide.chart.left, 10 + 54);

  /* an x title takes a strip at the bottom */
  const ChartFrame x = LayoutChartFrame(rc, {40, 14}, {0, 0}, 2, 30);
  EXPECT_EQ(x.chart.bottom, 220 - 18);
  EXPECT_EQ(x.x_title_left, 310 - 4 - 40);
  EXPECT_EQ(x.chart.left, 10);
}

TEST(ChartGappedSeries, SplitsWhereTimeJumps)
{
  LeastSquares s;
  EXPECT_TRUE(SplitGappedRuns(s).empty());
  s.Update(1.00, 1);
  /* one sample: nothing */
  EXPECT_TRUE(SplitGappedRuns(s).empty());

  s.Update(1.05, 2);
  s.Update(1.20, 3);
  s.Update(1.21, 4);
  const auto runs = SplitGappedRuns(s);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], (std::pair<std::size_t, std::size_t>{0, 2}));
  EXPECT_EQ(runs[1], (std::pair<std::size_t, std::size_t>{2, 4}));

  /* a jump of exactly five minutes is no gap */
  LeastSquares t;
  t.Update(1, 0);
  t.Update(1 + 1. / 12, 0);
  EXPECT_EQ(SplitGappedRuns(t).size(), 1u);
}
