#include "support/ReplayHarness.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

bool
AnalysisFinite(const DerivedInfo &c)
{
  const double values[] = {
    c.circling.turn_rate, c.circling.turn_rate_smoothed,
    c.circling.turn_rate_heading_smoothed, c.circling.climb_start_altitude,
    c.circling.climb_start_altitude_te, c.circling.cruise_start_altitude_te,
    c.circling.circling_percentage, c.circling.total_height_gain,
    c.circling.max_height_gain,
    c.current_thermal.gain, c.current_thermal.lift_rate,
    c.last_thermal.gain, c.last_thermal.lift_rate,
    c.last_thermal.start_altitude, c.last_thermal_average_smooth,
    c.estimated_wind.norm, c.estimated_wind.bearing.Radians(),
    c.wind.norm, c.head_wind,
    c.working_band_floor, c.working_band_ceiling, c.working_band_fraction,
    c.vario_scale_positive, c.vario_scale_negative,
    c.thermal_band_current.dh, c.thermal_band_accumulated.dh,
    c.convection.thermal_height, c.convection.cloud_base,
  };
  for (double v : values)
    if (!std::isfinite(v))
      return false;
  for (const ThermalBand *band : {&c.thermal_band_current,
                                  &c.thermal_band_accumulated})
    for (unsigned i = 0; i < band->size; ++i)
      if (!std::isfinite(band->slices[i].time) ||
          !std::isfinite(band->slices[i].w_t))
        return false;
  for (double v : c.lift_database.values)
    if (!std::isfinite(v))
      return false;
  return true;
}

} // namespace

TEST(FlightAnalysis, RealFlightGivesThermalsWindAndWorkingBand)
{
  ReplayRig rig(ReplayRig::WithoutContest());
  IgcReplaySource source(ZEPLOR_SHARED_DATA_DIR "/igc/654G6NG1.IGC");

  NMEAInfo record;
  unsigned fixes = 0, circling_phases = 0, thermals = 0, bad_fixes = 0;
  unsigned wind_fixes = 0;
  bool was_circling = false;
  double last_thermal_end = -1;
  while (source.Next(record)) {
    rig.Feed(record);
    ++fixes;
    const DerivedInfo &c = rig.Calculated();

    if (c.circling.circling && !was_circling)
      ++circling_phases;
    was_circling = c.circling.circling;

    if (c.last_thermal.IsDefined() && c.last_thermal.end_time != last_thermal_end) {
      last_thermal_end = c.last_thermal.end_time;
      ++thermals;
      EXPECT_GT(c.last_thermal.gain, 0);
      EXPECT_GE(c.last_thermal.duration, 45);
    }

    if (c.estimated_wind_available)
      ++wind_fixes;

    if (!AnalysisFinite(c))
      ++bad_fixes;
  }

  EXPECT_GT(fixes, 9000u);
  EXPECT_EQ(bad_fixes, 0u);
  EXPECT_GT(circling_phases, 10u);
  EXPECT_GT(thermals, 10u);
  EXPECT_GT(wind_fixes, fixes / 4);

  const DerivedInfo &c = rig.Calculated();
  EXPECT_GT(c.working_band_ceiling, c.working_band_floor);
  EXPECT_GT(c.working_band_floor, 0);
  EXPECT_GT(c.vario_scale_positive, 0);
  EXPECT_LT(c.vario_scale_negative, 0);
  EXPECT_FALSE(c.thermal_band_accumulated.Empty());
  EXPECT_GT(c.circling.max_height_gain, 500);

  EXPECT_GT(rig.computer.GetWindHistory()->GetList().size(), 10u);
  {
    const FlightStatistics &s = rig.computer.GetFlightStatistics();
    const std::lock_guard lock{s.mutex};
    EXPECT_GT(s.altitude.GetCount(), 100u);
    EXPECT_GT(s.thermal_average.GetCount(), 10u);
    EXPECT_FALSE(s.vario_circling_histogram.IsEmpty());
  }
}
