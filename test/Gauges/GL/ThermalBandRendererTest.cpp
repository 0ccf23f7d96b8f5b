#include "ChartFixture.hpp"
#include "Gauges/Charts/ThermalBandRenderer.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Toolkit/Canvas/Canvas.hpp"
#include "Look/ThermalBandLook.hpp"
#include "Foundation/Units/UnitPresets.hpp"
#include "Foundation/Units/Units.hpp"

namespace {

constexpr PixelSize kSize{200, 200};
constexpr PixelRect kRect{0, 0, 200, 200};
/* the fills blended over white */
constexpr RGB kPrimary{195, 225, 247}, kSecondary{200, 207, 213};

ThermalBand
Climb(double h0, double rate, unsigned seconds)
{
  ThermalBand band;
  band.Reset();
  for (unsigned t = 0; t <= seconds; ++t)
    band.Add(1000 + t, h0 + rate * t);
  return band;
}

class ThermalBandCharts : public ChartFixture {
protected:
  ThermalBandLook band_look;
  MoreData basic;
  DerivedInfo calculated;
  ComputerSettings settings;
  const UnitSetting previous_units = Units::GetUserUnits();

  void SetUp() override {
    ChartFixture::SetUp();
    band_look.Initialise(false, Color(160, 208, 243));
    basic.Reset();
    calculated.Reset();
    settings.SetDefaults();
    Units::SetUserUnits(GetUnitPreset(UnitSystem::EUROPEAN));
  }

  void TearDown() override {
    Units::SetUserUnits(previous_units);
    ChartFixture::TearDown();
  }

  std::vector<RGB> Chart(bool compact = false) {
    const ThermalBandRenderer renderer(band_look, look);
    return Paint(kSize, [&](Canvas &canvas) {
      renderer.DrawBandChart(basic, calculated, settings, canvas, kRect,
                             settings.task, compact, nullptr);
    });
  }

  /** The ranges DrawBand() leaves. */
  std::pair<ChartAxis, ChartAxis>
  Ranges(const OrderedTaskSettings *ordered = nullptr) {
    const ThermalBandRenderer renderer(band_look, look);
    Surface surface(kSize);
    ChartRenderer chart(look, surface.GetCanvas(), kRect);
    chart.PrepareLayout();
    renderer.DrawBand(chart, basic, calculated, settings, settings.task,
                      false, false, ordered);
    return {chart.GetX(), chart.GetY()};
  }
};

} // namespace

TEST_F(ThermalBandCharts, NoDataBeforeTheFirstThermal)
{
  const auto no_data = Paint(kSize, [&](Canvas &canvas) {
    ChartRenderer chart(look, canvas, kRect);
    chart.SetXTitle("w", "m/s");
    chart.SetYTitle("h AGL", "m");
    chart.PrepareLayout();
    chart.DrawNoData();
    chart.DrawAxisTitles();
  });
  EXPECT_EQ(Chart(), no_data);

  /* the InfoBox still draws the aircraft and the lines */
  basic.nav_altitude = 1200;
  basic.gps_altitude = 1200;
  basic.gps_altitude_available = Validity(1.);
  settings.polar.glide_polar_task.SetMC(2);
  const ThermalBandRenderer renderer(band_look, look);
  const auto spark = Paint(kSize, [&](Canvas &canvas) {
    renderer.DrawBandSpark(basic, calculated, settings, canvas, kRect,
                           settings.task);
  });
  EXPECT_GT(CountNear(spark, kBlack, 30), 10u);
  EXPECT_EQ(CountNear(spark, kPrimary, 6), 0u);
}

TEST_F(ThermalBandCharts, WhichBandsAreDrawn)
{
  calculated.working_band_ceiling = 1500;

  /* one slice: not drawn */
  calculated.thermal_band_current.Reset();
  calculated.thermal_band_current.Add(1000, 800);
  EXPECT_EQ(CountNear(Chart(), kPrimary, 6), 0u);

  /* the first climb: the current band as primary, no accumulated one */
  calculated.thermal_band_current = Climb(800, 2, 120);
  auto pixels = Chart();
  EXPECT_GT(CountNear(pixels, kPrimary, 6), 200u);
  EXPECT_EQ(CountNear(pixels, kSecondary, 4), 0u);

  /* later: the accumulated band behind as secondary */
  calculated.thermal_band_accumulated = Climb(600, 1, 600);
  calculated.thermal_band_current = Climb(1000, 3, 100);
  pixels = Chart();
  EXPECT_GT(CountNear(pixels, kPrimary, 6), 100u);
  EXPECT_GT(CountNear(pixels, kSecondary, 4), 100u);

  /* no climb going on: the accumulated band alone, as primary */
  calculated.thermal_band_current.Reset();
  pixels = Chart();
  EXPECT_GT(CountNear(pixels, kPrimary, 6), 200u);
  EXPECT_EQ(CountNear(pixels, kSecondary, 4), 0u);
}

TEST_F(ThermalBandCharts, Ranges)
{
  /* MacCready 0 and no band: x spans 0 .. 0.5 */
  settings.polar.glide_polar_task.SetMC(0);
  calculated.working_band_ceiling = 1200;
  auto [x, y] = Ranges();
  EXPECT_EQ(x.min, 0);
  EXPECT_EQ(x.max, 0.5);
  /* from the terrain safety height to the ceiling */
  EXPECT_EQ(y.min, settings.task.route_planner.safety_height_terrain);
  EXPECT_EQ(y.max, 1200);

  /* a band's climbs widen it */
  calculated.thermal_band_accumulated = Climb(600, 3, 300);
  std::tie(x, y) = Ranges();
  EXPECT_NEAR(x.max, 3, 0.3);
  calculated.thermal_band_accumulated.Reset();

  /* a start limit 1000 m above ground over terrain at 400 m */
  calculated.terrain_valid = true;
  calculated.terrain_altitude = 400;
  calculated.ordered_task_stats.task_valid = true;
  OrderedTaskSettings ordered;
  ordered.SetDefaults();
  ordered.start_constraints.max_height = 1000;
  ordered.start_constraints.max_height_ref = AltitudeReference::Agl;
  std::tie(x, y) = Ranges(&ordered);
  EXPECT_EQ(y.max, 1400 - 400);
  /* above sea level it is taken as it is */
  ordered.start_constraints.max_height = 1500;
  ordered.start_constraints.max_height_ref = AltitudeReference::Msl;
  std::tie(x, y) = Ranges(&ordered);
  EXPECT_EQ(y.max, 1500 - 400);
  /* not for an invalid task */
  calculated.ordered_task_stats.task_valid = false;
  std::tie(x, y) = Ranges(&ordered);
  EXPECT_EQ(y.max, 1200 - 400);
}
