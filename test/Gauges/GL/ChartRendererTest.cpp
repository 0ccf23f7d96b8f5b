#include "ChartFixture.hpp"
#include "Gauges/Charts/ChartRenderer.hpp"
#include "GlideComputer/Statistics/LeastSquares.hpp"
#include "Toolkit/Canvas/Canvas.hpp"

namespace {

constexpr PixelSize kSize{200, 160};
constexpr PixelRect kChart{40, 30, 160, 130};
constexpr RGB kGreyGrid{176, 176, 176};

class ChartRendererPixels : public ChartFixture {};

} // namespace

TEST_F(ChartRendererPixels, NoTitlesLeaveTheBackground)
{
  Surface surface(kSize);
  Canvas &canvas = surface.GetCanvas();
  canvas.Clear(Color(0, 0, 200));
  {
    ChartRenderer chart(look, canvas, kChart);
    chart.PrepareLayout();
    chart.DrawAxisTitles();
  }
  EXPECT_TRUE(surface(100, 80).Near({0, 0, 200}));

  /* with a title the plot is filled with the chart's background */
  {
    ChartRenderer chart(look, canvas, kChart);
    chart.SetYTitle("h", "m");
    chart.PrepareLayout();
    EXPECT_GE(chart.GetChartRect().left, kChart.left + ChartFontUnits(30));
  }
  EXPECT_TRUE(surface(100, 80).Near(kWhite));
  EXPECT_TRUE(surface(kChart.left + 2, 80).Near({0, 0, 200}));
  EXPECT_TRUE(surface(kChart.right + 2, 80).Near({0, 0, 200}));
}

TEST_F(ChartRendererPixels, NothingOutsideTheRectangle)
{
  /* a span of 30 m: the fitted axis draws 2000 pixels a metre, far
     beyond the plot */
  LeastSquares store;
  for (unsigned i = 0; i < 20; ++i)
    store.Update(i, 1000 + (i % 4) * 10);

  Surface surface(kSize);
  Canvas &canvas = surface.GetCanvas();
  {
    ChartRenderer chart(look, canvas, kChart);
    chart.SetXTitle("t", "hr");
    chart.SetYTitle("h", "m");
    chart.PrepareLayout();
    chart.FitX(store);
    chart.FitY(store);
    EXPECT_EQ(chart.GetY().scale, 2000);
    canvas.Select(Brush(COLOR_BLACK));
    chart.DrawFilledSeries(store);
    chart.DrawSeries(store, ChartLook::RED);
    chart.DrawFitLine(store, ChartLook::BLUE);
    chart.DrawHorizontalGrid(1, 1, 1);
    chart.DrawVerticalGrid(1, 1, 1);
    chart.DrawSegmentLine({-100, -1e6}, {100, 1e6}, ChartLook::GREEN);
    chart.DrawTag({19, 1030}, "MC");
    chart.DrawAxisTitles();
  }
  const InkCount ink = CountInk(surface, kSize, kChart);
  EXPECT_GT(ink.inside, 100u);
  EXPECT_EQ(ink.outside, 0u);

  /* the clip ends with the chart: later drawing is not cut */
  canvas.DrawFilledRectangle({0, 0, 10, 10}, COLOR_BLACK);
  EXPECT_TRUE(surface(5, 5).Near(kBlack));
}

TEST_F(ChartRendererPixels, TooFewPointsDrawNothing)
{
  LeastSquares one;
  one.Update(3, 4);

  Surface surface(kSize);
  Canvas &canvas = surface.GetCanvas();
  {
    ChartRenderer chart(look, canvas, kChart);
    chart.PrepareLayout();
    /* unscaled: bars, segments, fits and shades draw nothing */
    chart.DrawBars(one);
    chart.DrawSegmentLine({0, 0}, {1, 1}, ChartLook::BLACK);
    canvas.SelectBlackPen();
    chart.DrawShade({0, 0}, {1, 1});

    chart.IncludeX(0);
    chart.IncludeX(10);
    chart.IncludeY(0);
    chart.IncludeY(10);
    const ChartPoint single[] = {{5, 5}};
    chart.DrawFilledToLeft(single, COLOR_BLACK, &look.GetPen(ChartLook::BLACK));
    chart.DrawSeries(single, ChartLook::BLACK);
    chart.DrawFitLine(one, ChartLook::BLACK);
    chart.DrawFitLineByIndex(one, ChartLook::BLACK);
    chart.DrawSeries(one, ChartLook::BLACK);
    DrawGappedSeries(one, chart, ChartLook::BLACK);
  }
  EXPECT_EQ(CountInk(surface, kSize, kChart).inside, 0u);
}

TEST_F(ChartRendererPixels, GridLineJustBelowTheMinimum)
{
  Surface surface(kSize);
  Canvas &canvas = surface.GetCanvas();
  int row = -1, chart_bottom = 0;
  {
    ChartRenderer chart(look, canvas, kChart);
    chart.SetXTitle("t", "hr");
    chart.PrepareLayout();
    chart_bottom = chart.GetChartRect().bottom;
    chart.IncludeX(0);
    chart.IncludeX(10);
    /* the grid starts at trunc(10.05) = 10, just below y.min */
    chart.IncludeY(10.05);
    chart.IncludeY(11);
    chart.DrawHorizontalGrid(1, 1, 0);
    row = chart.ScreenY(10);
  }
  ASSERT_GT(row, chart_bottom);
  ASSERT_LT(row, kChart.bottom);
  unsigned grey = 0;
  for (int x = kChart.left; x < kChart.right; ++x)
    grey += surface(x, row).Near(kGreyGrid, 30);
  EXPECT_GT(grey, 20u);
}

TEST_F(ChartRendererPixels, BarsAndDiamondLandWhereProjected)
{
  LeastSquares store;
  store.Update(0, 2);
  store.Update(1, 4);

  Surface surface(kSize);
  Canvas &canvas = surface.GetCanvas();
  PixelPoint diamond;
  {
    ChartRenderer chart(look, canvas, kChart);
    chart.PrepareLayout();
    chart.IncludeX(0);
    chart.IncludeX(3);  /* 40 pixels a unit */
    chart.IncludeY(0);
    chart.IncludeY(5);  /* 20 pixels a unit */
    chart.DrawBars(store);
    canvas.Select(Brush(COLOR_BLACK));
    chart.DrawDiamond({2.5, 2.5}, 4);
    diamond = chart.ToScreen({2.5, 2.5});
  }
  /* bar 0 from 1.2 to 1.8 units, two units high */
  const RGB bar{0, 255, 0};
  EXPECT_TRUE(surface(kChart.left + 60, kChart.bottom - 20).Near(bar, 10));
  EXPECT_TRUE(surface(kChart.left + 44, kChart.bottom - 20).Near(kWhite));
  EXPECT_TRUE(surface(kChart.left + 60, kChart.bottom - 45).Near(kWhite));
  /* bar 1 from 2.2 to 2.8, four units high */
  EXPECT_TRUE(surface(kChart.left + 100, kChart.bottom - 75).Near(bar, 10));
  EXPECT_EQ(diamond, (PixelPoint{kChart.left + 100, kChart.bottom - 50}));
  EXPECT_TRUE(surface(diamond.x, diamond.y).Near(kBlack, 10));
}
