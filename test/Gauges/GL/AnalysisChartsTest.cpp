#include "ChartFixture.hpp"
#include "Toolkit/Text/FontTestUtil.hpp"
#include "Gauges/Charts/AnalysisDialog.hpp"
#include "Gauges/Charts/ChartRenderer.hpp"
#include "Gauges/Charts/CrossSectionRenderer.hpp"
#include "Look/CrossSectionLook.hpp"
#include "Gauges/Charts/FlarmRangePlot.hpp"
#include "Gauges/Charts/PolarChartRenderer.hpp"
#include "GlideComputer/Convection/CuSonde.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Toolkit/Text/Font.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

#include <array>

namespace {

constexpr PixelSize kSize{240, 180};
constexpr PixelRect kRect{0, 0, 240, 180};

class AnalysisCharts : public ChartFixture {
protected:
  std::array<double, 100> sum{};
  std::array<unsigned, 100> count{};
  ClimbBySpeed climb{sum, count};
  const UnitSetting previous_units = Units::GetUserUnits();

  void SetUp() override {
    ChartFixture::SetUp();
    Units::SetUserUnits(GetUnitPreset(UnitSystem::EUROPEAN));
  }

  void TearDown() override {
    Units::SetUserUnits(previous_units);
    ChartFixture::TearDown();
  }

  std::vector<RGB> NoData(const char *x_title, const char *x_unit,
                          const char *y_title, const char *y_unit) {
    return Paint(kSize, [&](Canvas &canvas) {
      ChartRenderer chart(look, canvas, kRect);
      chart.SetXTitle(x_title, x_unit);
      chart.SetYTitle(y_title, y_unit);
      chart.PrepareLayout();
      chart.DrawNoData();
      chart.DrawAxisTitles();
    });
  }

  /** Ink in the rows [@p top, @p bottom). */
  static unsigned InkInRows(const std::vector<RGB> &pixels, int top,
                            int bottom) {
    unsigned n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, int(kSize.height)); ++y)
      for (int x = 0; x < int(kSize.width); ++x)
        n += !pixels[y * kSize.width + x].Near(kWhite, 8);
    return n;
  }
};

} // namespace

TEST_F(AnalysisCharts, InvalidPolarAndShortSoundingShowNoData)
{
  GlidePolar invalid{1};
  invalid.SetBugs(0);
  ASSERT_FALSE(invalid.IsValid());

  const auto polar_no_data = NoData("V", "km/h", "w", "m/s");
  EXPECT_EQ(Paint(kSize, [&](Canvas &c) {
    DrawPolarChart(c, kRect, look, climb, invalid, false);
  }), polar_no_data);
  EXPECT_EQ(Paint(kSize, [&](Canvas &c) {
    DrawMacCreadyChart(c, kRect, look, invalid, false);
  }), NoData("MC", "m/s", "V", "km/h"));

  CuSonde sonde;
  sonde.max_ground_temperature = 300;
  sonde.levels[3].has_air_temperature = true;
  sonde.levels[3].air_temperature = 290;
  const auto one_level = Paint(kSize, [&](Canvas &c) {
    DrawTemperatureChart(c, kRect, look, sonde);
  });
  EXPECT_EQ(one_level, NoData("T", "°C", "h", "m"));

  /* a second level is a chart */
  sonde.levels[4] = sonde.levels[3];
  EXPECT_NE(Paint(kSize, [&](Canvas &c) {
    DrawTemperatureChart(c, kRect, look, sonde);
  }), one_level);
}

TEST_F(AnalysisCharts, PolarInfoTextLinesAndOverweight)
{
  GlidePolar polar{1};
  polar.SetWingArea(0);
  const int mass_row = kRect.bottom - 50, wing_row = kRect.bottom - 35;

  const auto mass_only = Paint(kSize, [&](Canvas &c) {
    DrawPolarInfoText(c, kRect, look, polar, false);
  });
  /* below the mass line's text, only the wing loading inks */
  const int below_mass = kRect.bottom - 30;
  EXPECT_GT(InkInRows(mass_only, mass_row, wing_row), 0u);
  EXPECT_EQ(InkInRows(mass_only, below_mass, kRect.bottom), 0u);

  polar.SetWingArea(10);
  const auto both = Paint(kSize, [&](Canvas &c) {
    DrawPolarInfoText(c, kRect, look, polar, false);
  });
  EXPECT_GT(InkInRows(both, below_mass, kRect.bottom), 0u);
  EXPECT_EQ(CountNear(both, kRed, 40), 0u);

  const auto overweight = Paint(kSize, [&](Canvas &c) {
    DrawPolarInfoText(c, kRect, look, polar, true);
  });
  EXPECT_GT(CountNear(overweight, kRed, 40), 0u);
}

TEST_F(AnalysisCharts, PolarAndMacCreadyChartsDraw)
{
  GlidePolar polar{1.5};
  /* measured climb over the speed range joins with a blue line */
  for (unsigned v = 20; v < 70; ++v) {
    count[v] = 2;
    sum[v] = 2 * (-1 - (v - 20) * 0.05);
  }

  const auto without = Paint(kSize, [&](Canvas &c) {
    std::array<unsigned, 100> none{};
    DrawPolarChart(c, kRect, look, ClimbBySpeed{sum, none}, polar, false);
  });
  const auto with = Paint(kSize, [&](Canvas &c) {
    DrawPolarChart(c, kRect, look, climb, polar, false);
  });
  EXPECT_NE(with, without);
  EXPECT_GT(CountNear(with, RGB{0, 0, 255}, 60),
            CountNear(without, RGB{0, 0, 255}, 60));

  /* a MacCready of 6 widens the chart beyond 5.2 */
  GlidePolar high{6};
  const auto mc6 = Paint(kSize, [&](Canvas &c) {
    DrawMacCreadyChart(c, kRect, look, high, false);
  });
  const auto mc1 = Paint(kSize, [&](Canvas &c) {
    DrawMacCreadyChart(c, kRect, look, polar, false);
  });
  EXPECT_NE(mc6, mc1);
}

namespace {

class RangePlot : public AnalysisCharts {
protected:
  Font font;
  FlarmRangePlotLook plot_look;

  void SetUp() override {
    AnalysisCharts::SetUp();
    LoadTestFont(font, 12);
    plot_look.background = COLOR_WHITE;
    plot_look.text = COLOR_BLACK;
    plot_look.font = &font;
  }

  std::vector<RGB> Plot(const FlarmPlotSectors &sectors,
                        std::optional<unsigned> setting = {}) {
    return Paint(kSize, [&](Canvas &c) {
      DrawFlarmRangePlot(c, kRect, plot_look, sectors, setting);
    });
  }
};

} // namespace

TEST_F(RangePlot, NoDataShortSectorsAndRangeSetting)
{
  const auto empty = Plot({});
  EXPECT_EQ(empty, Plot(FlarmPlotSectors(20)));
  EXPECT_GT(InkInRows(empty, 0, int(kSize.height)), 0u);

  /* one reliable short sector ahead: orange; the same unreliable: none */
  const RGB orange{254, 132, 56};
  FlarmPlotSectors sectors(8);
  sectors[0] = {3000, true, {}};
  const auto reliable = Plot(sectors);
  sectors[0].reliable = false;
  const auto unreliable = Plot(sectors);
  /* the dashed reference outline is orange too: compare */
  EXPECT_GT(CountNear(reliable, orange, 20),
            CountNear(unreliable, orange, 20) + 100);

  /* 45 km plots to 60 km: 65535 m is off the plot, 10 km is drawn */
  FlarmPlotSectors far(4);
  far[2] = {45000, true, {}};
  const auto plain = Plot(far);
  EXPECT_EQ(Plot(far, 65535), plain);
  EXPECT_NE(Plot(far, 10000), plain);
}

TEST_F(AnalysisCharts, TaskPagesDrawNothingWithoutATaskManager)
{
  AnalysisSources sources;
  sources.chart_look = &look;
  auto snapshot = std::make_unique<AnalysisSnapshot>();
  snapshot->basic.Reset();
  snapshot->calculated.Reset();

  const auto blank = Paint(kSize, [](Canvas &) {});
  for (const unsigned page : {1u, 4u, 9u}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(Paint(kSize, [&](Canvas &c) {
      DrawAnalysisPage(c, kRect, page, sources, *snapshot);
    }), blank);
  }

  /* a page without its source says so */
  const auto no_data = Paint(kSize, [&](Canvas &c) {
    ChartRenderer chart(look, c, kRect);
    chart.PrepareLayout();
    chart.DrawNoData();
    chart.DrawAxisTitles();
  });
  for (const unsigned page : {0u, 3u, 5u, 8u, 10u, 11u}) {
    SCOPED_TRACE(page);
    EXPECT_EQ(Paint(kSize, [&](Canvas &c) {
      DrawAnalysisPage(c, kRect, page, sources, *snapshot);
    }), no_data);
  }

  /* the map pages go to the caller's renderer */
  unsigned drawn = 0;
  sources.draw_map_page = [&](Canvas &, const PixelRect &, unsigned page,
                              const AnalysisSnapshot &) { drawn = page; };
  Paint(kSize, [&](Canvas &c) {
    DrawAnalysisPage(c, kRect, 10, sources, *snapshot);
  });
  EXPECT_EQ(drawn, 10u);
}

TEST_F(AnalysisCharts, CrossSectionNotMovingUntilATrack)
{
  CrossSectionLook cross_section_look;
  Font font;
  LoadTestFont(font, 10);
  cross_section_look.Initialise(font);
  CrossSectionRenderer renderer(cross_section_look, look, false);

  MoreData basic;
  basic.Reset();
  DerivedInfo calculated;
  calculated.Reset();
  renderer.ReadBlackboard(basic, calculated);
  renderer.UpdateFromTrack();

  const auto not_moving = Paint(kSize, [&](Canvas &c) {
    ChartRenderer chart(look, c, kRect);
    chart.SetXTitle("D", "km");
    chart.SetYTitle("h", "m");
    chart.PrepareLayout();
    chart.DrawCentredText("Not moving");
    chart.DrawAxisTitles();
  });
  EXPECT_EQ(Paint(kSize, [&](Canvas &c) { renderer.Draw(c, kRect); }),
            not_moving);

  /* the next fix with location and track: the section with its sky */
  basic.location = GeoPoint(Angle::Degrees(8), Angle::Degrees(47));
  basic.location_available.Update(10);
  basic.track = Angle::Degrees(90);
  basic.track_available.Update(10);
  basic.nav_altitude = 1500;
  basic.gps_altitude_available.Update(10);
  renderer.ReadBlackboard(basic, calculated);
  renderer.UpdateFromTrack();
  const auto section = Paint(kSize, [&](Canvas &c) { renderer.Draw(c, kRect); });
  EXPECT_NE(section, not_moving);
  EXPECT_GT(CountNear(section, RGB{160, 208, 243}, 12), 100u);
}
