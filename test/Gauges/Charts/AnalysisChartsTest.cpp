#include "Gauges/Charts/AnalysisPages.hpp"
#include "Gauges/Charts/AnalysisText.hpp"
#include "GlideComputer/Statistics/FlightStatistics.hpp"
#include "FlightData/ContestStatistics.hpp"
#include "Gauges/Charts/FlarmRangePlot.hpp"
#include "GlideComputer/FLARM/FlarmRangeComputer.hpp"
#include "Gauges/Charts/PolarChartRenderer.hpp"
#include "GlideComputer/Convection/CuSonde.hpp"
#include "Device/FLARM/FlarmRangeFile.hpp"
#include "TaskGlide/GlidePolar.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

/* metric units for the length of a test */
class MetricUnits : public ::testing::Test {
  const UnitSetting previous = Units::GetUserUnits();

protected:
  void SetUp() override {
    Units::SetUserUnits(GetUnitPreset(UnitSystem::EUROPEAN));
  }
  void TearDown() override { Units::SetUserUnits(previous); }
};

} // namespace

TEST(PolarCurves, DolphinCurveClimbsFromVminAndEndsAboveTheSinkAtVmax)
{
  for (const double mc : {0., 1., 3.}) {
    SCOPED_TRACE(mc);
    GlidePolar polar{mc};
    ASSERT_TRUE(polar.IsValid());
    const DolphinCurve curve = ComputeDolphinCurve(polar);
    ASSERT_GE(curve.points.size(), 2u);
    EXPECT_DOUBLE_EQ(curve.points.front().x, polar.GetVMin());
    EXPECT_DOUBLE_EQ(curve.points.front().y, mc);
    for (std::size_t i = 1; i < curve.points.size(); ++i) {
      EXPECT_GT(curve.points[i].x, curve.points[i - 1].x);
      EXPECT_GT(curve.points[i].y, -polar.GetSMax());
    }
    /* the tag sits on the first point below 0.8 of the sink at Vmax */
    if (curve.label) {
      EXPECT_LT(curve.label->y, -0.8 * polar.GetSMax());
      for (const ChartPoint &p : curve.points) {
        if (p.x == curve.label->x)
          break;
        EXPECT_GE(p.y, -0.8 * polar.GetSMax());
      }
    }
  }
}

TEST(PolarCurves, MacCreadySpeedsSpanZeroToFivePointTwo)
{
  GlidePolar polar{2};
  const MacCreadyCurves c = ComputeMacCreadyCurves(polar);
  ASSERT_EQ(c.optimum.size(), 26u);
  ASSERT_EQ(c.average.size(), 26u);
  EXPECT_DOUBLE_EQ(c.optimum.front().x, 0);
  EXPECT_NEAR(c.optimum.back().x, 5.2, 1e-9);
  EXPECT_DOUBLE_EQ(c.average.front().y, 0);
  for (std::size_t i = 1; i < c.optimum.size(); ++i) {
    EXPECT_GE(c.optimum[i].y, c.optimum[i - 1].y);
    EXPECT_LE(c.average[i].y, c.optimum[i].y);
  }
  /* the caller's polar keeps its MacCready */
  EXPECT_DOUBLE_EQ(polar.GetMC(), 2);
}

TEST(PolarCurves, SoundingRange)
{
  CuSonde sonde;
  sonde.max_ground_temperature = 300;

  /* one level: nothing to draw */
  sonde.levels[4].has_air_temperature = true;
  sonde.levels[4].air_temperature = 290;
  sonde.levels[4].dry_temperature = 295;
  EXPECT_FALSE(ScanSounding(sonde).IsDrawable());

  sonde.levels[7].has_air_temperature = true;
  sonde.levels[7].air_temperature = 285;
  sonde.levels[7].dry_temperature = 289;
  sonde.levels[7].has_dewpoint = true;
  sonde.levels[7].dewpoint = 270;
  /* the top level is never scanned */
  sonde.levels[99].has_air_temperature = true;
  sonde.levels[99].air_temperature = 200;

  const SoundingRange r = ScanSounding(sonde);
  EXPECT_TRUE(r.IsDrawable());
  EXPECT_EQ(r.lowest, 4u);
  EXPECT_EQ(r.highest, 7u);
  EXPECT_DOUBLE_EQ(r.min, 270);
  EXPECT_DOUBLE_EQ(r.max, 300);
}

TEST(AnalysisPagesTest, LookupStepAndCurrentPage)
{
  const struct {
    const char *name;
    unsigned page;
  } cases[] = {
    {"barograph", 0}, {"thermal_band", 2}, {"temptrace", 8},
    {"airspace", 11}, {"Airspace", 12}, {"", 12}, {nullptr, 12},
  };
  for (const auto &c : cases)
    EXPECT_EQ(LookupAnalysisPage(c.name), c.page)
      << (c.name ? c.name : "null");

  EXPECT_EQ(StepAnalysisPage(11, 1), 0u);
  EXPECT_EQ(StepAnalysisPage(0, -1), 11u);
  EXPECT_EQ(StepAnalysisPage(5, 1), 6u);

  const unsigned saved = GetCurrentAnalysisPage();
  SetCurrentAnalysisPage(3);
  SetCurrentAnalysisPage(ANALYSIS_PAGE_COUNT);
  EXPECT_EQ(GetCurrentAnalysisPage(), 3u);
  /* beyond the marker too: it would index past the table */
  SetCurrentAnalysisPage(40);
  EXPECT_EQ(GetCurrentAnalysisPage(), 3u);
  SetCurrentAnalysisPage(saved);
}

TEST(AnalysisPagesTest, CaptionsAndDetails)
{
  EXPECT_EQ(FormatAnalysisCaption(2, 0, 0), "Analysis: Thermal Band");
  EXPECT_EQ(FormatAnalysisCaption(6, 403.9, 0),
            "Analysis: Glide Polar (Mass 403 kg)");
  EXPECT_EQ(FormatAnalysisCaption(10, 0, 4), "Analysis: OLC Plus");
  EXPECT_EQ(FormatAnalysisCaption(10, 0, 16), "Analysis: ");
  EXPECT_STREQ(GetContestName(15), "None");
  EXPECT_EQ(GetContestName(16), nullptr);

  for (const unsigned hidden : {2u, 3u, 10u})
    EXPECT_EQ(GetAnalysisPageInfo(hidden).details_caption, nullptr);
  EXPECT_EQ(GetAnalysisPageInfo(11).details,
            AnalysisDetails::AIRSPACE_WARNINGS);
  EXPECT_EQ(GetAnalysisPageInfo(4).details, AnalysisDetails::TASK_STATUS);
}

TEST(AnalysisPagesTest, Layout)
{
  /* portrait, 10-pixel font, 40-pixel controls: 3H beats 5 lines */
  const AnalysisLayout p = LayoutAnalysis({0, 0, 300, 500}, 100, 40, 2, 10);
  EXPECT_EQ(p.info.GetHeight(), 120);
  EXPECT_EQ(p.info.left, 102);
  EXPECT_EQ(p.chart.bottom, 500 - 120 - 2);
  EXPECT_EQ(p.close.top, 460);
  EXPECT_EQ(p.previous.right, 50);
  EXPECT_EQ(p.next.left, 50);
  EXPECT_EQ(p.details.top, 380);

  /* landscape: the column at the left, the chart beside it */
  const AnalysisLayout l = LayoutAnalysis({0, 0, 600, 400}, 101, 40, 2, 10);
  EXPECT_EQ(l.info.bottom, 280);
  EXPECT_EQ(l.chart.left, 103);
  EXPECT_EQ(l.chart.bottom, 400);
  EXPECT_EQ(l.previous.right, 50);
  EXPECT_EQ(l.next.right, 101);
}

TEST(FlarmRange, ReferenceAndShortSectors)
{
  EXPECT_NEAR(FlarmReferenceRange(0), 3704, 1e-9);
  EXPECT_NEAR(FlarmReferenceRange(M_PI / 2), 1852, 1e-6);
  EXPECT_NEAR(FlarmReferenceRange(M_PI), 1852, 1e-9);

  /* 3 km straight ahead is short, to the side it is not; 49
     measurements (unreliable) never count */
  FlarmPlotSectors sectors(4);
  sectors[0] = {3000, true, {}};
  sectors[1] = {3000, true, {}};
  sectors[3] = {100, false, {}};
  EXPECT_TRUE(IsShortSector(sectors[0], 0, 4));
  EXPECT_FALSE(IsShortSector(sectors[1], 1, 4));
  EXPECT_FALSE(IsShortSector(sectors[3], 3, 4));
  EXPECT_EQ(FormatShortSectors(sectors), "1 / 2");
  EXPECT_EQ(FormatShortSectors(FlarmPlotSectors(3)), "");
}

TEST_F(MetricUnits, FlarmRangeScale)
{
  const struct {
    double largest, step;
    unsigned rings;
    double radius;
  } cases[] = {
    /* the reference fits: 3.704 km gives four 1 km rings */
    {3000, 1, 4, 4000},
    {45000, 20, 3, 60000},
    {100, 1, 4, 4000},
    {9000, 5, 2, 10000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.largest);
    const FlarmRangeScale s = ComputeFlarmRangeScale(c.largest);
    EXPECT_NEAR(s.step, c.step, 1e-9);
    EXPECT_EQ(s.rings, c.rings);
    EXPECT_NEAR(s.radius, c.radius, 1e-6);
  }
}

TEST(FlarmRange, EstimatedRangeIsTheMeanOfTheLargerHalf)
{
  FlarmRangeSector sector{};
  EXPECT_FALSE(EstimatedRange(sector));

  for (const unsigned bin : {12u, 20u, 24u, 39u})
    ++sector.bins[bin];
  sector.total = 4;
  sector.max_range = 9900;
  EXPECT_EQ(EstimatedRange(sector), 8000u);

  /* the largest distance cuts the top bin's centre; 7962.5 rounds up */
  sector.max_range = 9800;
  EXPECT_EQ(EstimatedRange(sector), 7963u);

  /* an odd count takes one more: (5 + 1) / 2 = 3 contacts */
  ++sector.bins[0];
  sector.total = 5;
  sector.max_range = 20000;
  EXPECT_EQ(EstimatedRange(sector), std::uint32_t(std::lround(
    (9875 + 6125 + 5125) / 3.)));
}

namespace {

class AnalysisTextTest : public MetricUnits {
protected:
  char buffer[1000];
};

} // namespace

TEST_F(AnalysisTextTest, ClimbAndBarograph)
{
  FlightStatistics fs;
  FormatClimbText(buffer, sizeof(buffer), fs);
  EXPECT_STREQ(buffer, "");

  fs.AddThermalAverage(600, 2, 300);
  FormatClimbText(buffer, sizeof(buffer), fs);
  EXPECT_STREQ(buffer, "Avg. climb:\r\n  2.0 m/s");

  fs.AddThermalAverage(3600, 1, 300);
  FormatClimbText(buffer, sizeof(buffer), fs);
  EXPECT_NE(std::string_view(buffer).find("\r\n\r\nClimb trend:\r\n  "),
            std::string_view::npos);

  /* three ceilings: the working band only; the fourth adds the trend */
  const double heights[] = {1000, 1500, 1800, 1950};
  for (unsigned i = 0; i < 3; ++i)
    fs.AddClimbCeiling(1000 * (i + 1), heights[i]);
  fs.AddClimbBase(3500, 600);
  FormatBarographText(buffer, sizeof(buffer), fs);
  EXPECT_EQ(std::string_view(buffer).substr(0, 17), "Working band:\r\n  ");
  EXPECT_EQ(std::string_view(buffer).find("Ceiling trend"),
            std::string_view::npos);
  fs.AddClimbCeiling(4000, heights[3]);
  FormatBarographText(buffer, sizeof(buffer), fs);
  EXPECT_NE(std::string_view(buffer).find("\r\n\r\nCeiling trend:\r\n  "),
            std::string_view::npos);
  EXPECT_NE(std::string_view(buffer).find(" m/hr"), std::string_view::npos);
}

TEST_F(AnalysisTextTest, TemperatureTaskAndContest)
{
  CuSonde sonde;
  sonde.thermal_height = 1234;
  sonde.cloud_base = -1;
  FormatTemperatureText(buffer, sizeof(buffer), sonde);
  EXPECT_STREQ(buffer,
               "Thermal height:\r\n   1234 m\r\n\r\nCloud base:\r\n  ---\r\n");

  AnalysisTaskFigures task;
  task.valid = true;
  task.distance_remaining = -5;
  FormatTaskText(buffer, sizeof(buffer), task, true);
  EXPECT_STREQ(buffer, "No task");

  task.aat = true;
  task.distance_remaining = 50000;
  task.time_remaining = 3600 + 5 * 60;
  task.aat_time_remaining = 1800;
  task.aat_target_speed = 25;
  FormatTaskText(buffer, sizeof(buffer), task, false);
  EXPECT_STREQ(buffer, "Task to go: 01:05\r\nAAT to go: 00:30\r\n"
               "Distance to go:    50 km\r\nTarget speed:    90 km/h\r\n");

  /* OLC League reports result 0 even when another scores higher */
  ContestStatistics contest;
  contest.Reset();
  contest.result[0] = {10, 20000, 1800};
  contest.result[1] = {99, 90000, 3600};
  FormatContestText(buffer, sizeof(buffer), contest, 3, false);
  EXPECT_EQ(std::string_view(buffer).substr(0, 23), "Distance: 20.0 km\r\nScor");
  FormatContestText(buffer, sizeof(buffer), contest, 2, false);
  EXPECT_EQ(std::string_view(buffer).substr(0, 18), "Distance: 90.0 km\r");
}

TEST_F(AnalysisTextTest, ShortAndMissingBuffers)
{
  GlidePolar polar{1};
  char small[8];
  FormatMacCreadyText(small, sizeof(small), polar);
  EXPECT_STREQ(small, "Vopt: 1");

  CuSonde sonde;
  FormatTemperatureText(nullptr, 10, sonde);
  char none[1] = {'x'};
  FormatTemperatureText(none, 0, sonde);
  EXPECT_EQ(none[0], 'x');
}
