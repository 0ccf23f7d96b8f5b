#include "AirData.hpp"
#include "GlideComputerInfo.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Terrain/RasterTerrain.hpp"

#include <algorithm>
#include <cmath>

GlideComputerAirData::GlideComputerAirData(const Waypoints *_waypoints) noexcept
  :waypoints(_waypoints)
{
  ResetAirData(true);
}

void
GlideComputerAirData::ResetAirData(bool full) noexcept
{
  gr_calculator.Reset();
  gr_last_location = GeoPoint::Invalid();
  gr_last_altitude = 0;
  gr_last_location_available.Clear();

  average_tracker.Reset();
  ring_size = ring_position = 0;

  auto_qnh_countdown = AUTO_QNH_COUNT;
  auto_qnh_done = false;

  flight_reset_tracker.Reset();

  if (full)
    flight_phase_detector.Reset();
}

void
GlideComputerAirData::AirDataStep(const MoreData &basic, DerivedInfo &calculated,
                                  GlideComputerInfo &info,
                                  const ComputerSettings &settings) noexcept
{
  /* terrain */
  info.terrain_valid = false;
  info.terrain_altitude = 0;
  calculated.altitude_agl_valid = false;
  if (terrain != nullptr && basic.location_available) {
    const TerrainHeight height = terrain->GetTerrainHeight(basic.location);
    if (!height.IsInvalid()) {
      info.terrain_valid = true;
      info.terrain_altitude = height.GetValue() < -29999 ? 0 : height.GetValue();
      if (basic.HasAltitude()) {
        calculated.altitude_agl = basic.nav_altitude - info.terrain_altitude;
        calculated.altitude_agl_valid = true;
      }
    }
  }

  /* sun times, every 15 minutes of clock */
  if (basic.location_available && basic.time_available &&
      static_cast<const BrokenDate &>(basic.date_time_utc).IsPlausible()) {
    const double stamp = info.sun_data_available
      ? double(info.sun_data_available.ToInteger()) / Validity::RESOLUTION
      : 0;
    if (!info.sun_data_available || basic.clock < stamp ||
        basic.clock >= stamp + 900) {
      info.sun_data = SunEphemeris::CalcSunTimes(basic.location,
                                                 basic.date_time_utc,
                                                 settings.GetUTCOffset());
      info.sun_data_available.Update(basic.clock);
    }
  }

  /* sink rate of the polar */
  const GlidePolar &polar = settings.polar.glide_polar_task;
  if (calculated.flight.flying && basic.airspeed_available && polar.IsValid()) {
    GlidePolar p = polar;
    if (const auto h = basic.GetAnyAltitude())
      p.SetTrueAirspeedRatio(AirDensityRatio(*h));
    const double n = basic.acceleration.available ? basic.acceleration.g_load : 1;
    info.sink_rate = -p.SinkRateUnderLoad(basic.true_airspeed, n);
  } else
    info.sink_rate = 0;
}

void
GlideComputerAirData::UpdateFlightPhase(const MoreData &basic,
                                        DerivedInfo &calculated,
                                        GlideComputerInfo &info,
                                        const ComputerSettings &settings) noexcept
{
  if (basic.time_available &&
      flight_reset_tracker.Update(basic.time, 0, 180) < 0) {
    /* the clock jumped: nothing of the old flight applies */
    ResetAirData(true);
    flight_reset_tracker.Update(basic.time, 0, 180);
    calculated.flight.Reset();
    info.circling.Reset();
  }

  const GlidePolar &polar = settings.polar.glide_polar_task;
  const double takeoff_speed = polar.IsValid() ? polar.GetVTakeoff() : 10;
  flight_phase_detector.Compute(takeoff_speed, basic, calculated,
                                calculated.flight);
}

void
GlideComputerAirData::ProcessAutoQNH(const MoreData &basic,
                                     DerivedInfo &calculated,
                                     const GlideComputerInfo &info,
                                     const ComputerSettings &settings) noexcept
{
  if (auto_qnh_done)
    return;

  if (!calculated.flight.on_ground || !basic.location_available ||
      !basic.static_pressure_available || settings.pressure_available) {
    auto_qnh_countdown = AUTO_QNH_COUNT;
    return;
  }

  if (--auto_qnh_countdown > 0)
    return;

  double altitude;
  bool found = false;
  if (waypoints != nullptr) {
    const auto wp = waypoints->GetNearestIf(basic.location, 1000,
                                            [](const auto &w) {
                                              return w.IsAirport() &&
                                                w.HasElevation();
                                            });
    if (wp) {
      altitude = wp->elevation;
      found = true;
    }
  }

  if (!found && info.terrain_valid) {
    altitude = info.terrain_altitude;
    found = true;
  }

  if (!found) {
    auto_qnh_countdown = AUTO_QNH_COUNT;
    return;
  }

  /* the QNH at which this pressure means this altitude */
  constexpr double k = 0.190263;
  const double p = basic.static_pressure.GetHectoPascal();
  const double qnh = std::pow(std::pow(p, k) + altitude / 11880.3139, 1 / k);

  calculated.auto_qnh = AtmosphericPressure::HectoPascal(qnh);
  calculated.auto_qnh_available.Update(basic.clock);
  calculated.elevation = altitude;
  calculated.elevation_available.Update(basic.clock);
  auto_qnh_done = true;
}

void
GlideComputerAirData::CurrentGlideRatio(const MoreData &basic,
                                        const DerivedInfo &calculated,
                                        GlideComputerInfo &info,
                                        const ComputerSettings &settings) noexcept
{
  if (!basic.HasAltitude() || !basic.location_available) {
    info.gr = INVALID_GLIDE_RATIO;
    info.average_gr = 0;
    return;
  }

  if (gr_last_location_available) {
    if (basic.location_available.IsNewerThan(gr_last_location_available)) {
      const double distance = gr_last_location.Distance(basic.location);
      info.gr = GlideRatio(info.gr, distance,
                           gr_last_altitude - basic.nav_altitude, 0.1);

      if (calculated.flight.flying && !info.circling.circling) {
        if (!gr_calculator.IsInitialised())
          gr_calculator.Initialize(
            GlideRatioCalculator::SizeForSetting(settings.average_eff_time));
        gr_calculator.Add(unsigned(std::lround(distance)),
                          int(std::lround(basic.nav_altitude)));
        info.average_gr = gr_calculator.Calculate();
      }
    }
  } else {
    info.gr = INVALID_GLIDE_RATIO;
    info.average_gr = 0;
  }

  gr_last_location = basic.location;
  gr_last_altitude = basic.nav_altitude;
  gr_last_location_available = basic.location_available;
}

void
GlideComputerAirData::CruiseGlideRatio(const MoreData &basic,
                                       GlideComputerInfo &info) noexcept
{
  CirclingInfo &c = info.circling;
  if (c.circling || !basic.location_available || !basic.HasAltitude())
    return;

  if (c.cruise_start_time >= 0 && c.cruise_start_location.IsValid())
    info.cruise_gr = GlideRatio(info.cruise_gr,
                                c.cruise_start_location.Distance(basic.location),
                                c.cruise_start_altitude - basic.nav_altitude,
                                0.5);
  else {
    c.cruise_start_location = basic.location;
    c.cruise_start_altitude = basic.nav_altitude;
    c.cruise_start_time = basic.time_available ? basic.time : 0;
  }
}

void
GlideComputerAirData::Average30s(const MoreData &basic,
                                 GlideComputerInfo &info) noexcept
{
  if (!basic.time_available)
    return;

  const double dt = average_tracker.Update(basic.time, 1, 0);
  if (info.circling.circling_changed || dt < 0) {
    ring_size = ring_position = 0;
    info.average = basic.brutto_vario;
    info.netto_average = basic.netto_vario;
    return;
  }

  if (dt <= 0)
    return;

  const unsigned n = std::min(unsigned(dt), 30u);
  for (unsigned i = 0; i < n; ++i) {
    brutto_ring[ring_position] = basic.brutto_vario;
    netto_ring[ring_position] = basic.netto_vario;
    ring_position = (ring_position + 1) % 30;
    if (ring_size < 30)
      ++ring_size;
  }

  double b = 0, nt = 0;
  for (unsigned i = 0; i < ring_size; ++i) {
    b += brutto_ring[i];
    nt += netto_ring[i];
  }
  info.average = b / ring_size;
  info.netto_average = nt / ring_size;
}

void
GlideComputerAirData::VarioBySpeed(const MoreData &basic,
                                   GlideComputerInfo &info) noexcept
{
  if (!basic.airspeed_available || !(basic.indicated_airspeed > 0) ||
      !(basic.true_airspeed > 0) || !basic.total_energy_vario_available ||
      info.circling.circling ||
      (basic.acceleration.available && basic.acceleration.real &&
       std::fabs(basic.acceleration.g_load - 1) > 0.25))
    return;

  const long slot = std::lround(basic.indicated_airspeed);
  if (slot < 0 || slot > 99)
    return;

  auto &count = info.vario_by_speed_count[slot];
  auto &sum = info.vario_by_speed_sum[slot];
  if (count >= 32768) {
    count /= 2;
    sum /= 2;
  }

  sum += basic.indicated_airspeed / basic.true_airspeed * basic.total_energy_vario;
  ++count;
}

void
GlideComputerAirData::NextLegEquivalentClimb(const DerivedInfo &,
                                             GlideComputerInfo &info,
                                             const ComputerSettings &) noexcept
{
  /* needs the task statistics of the current and the next leg, which the
     calculated record does not carry yet */
  info.next_legs_equivalent_climb = {-1, -1};
}

void
GlideComputerAirData::VerticalStep(const MoreData &basic, DerivedInfo &calculated,
                                   GlideComputerInfo &info,
                                   const ComputerSettings &settings) noexcept
{
  ProcessAutoQNH(basic, calculated, info, settings);

  Turning(basic, calculated, info, settings);
  ThermalBand(basic, calculated, info);
  Wave(basic, calculated, info, settings);
  Wind(basic, calculated, info, settings);

  if (basic.location_available)
    ThermalLocator(basic, calculated, info);

  if (info.circling.circling_changed && !info.circling.circling)
    LastThermal(basic, calculated, info);

  CurrentGlideRatio(basic, calculated, info, settings);

  if (basic.total_energy_vario_available && basic.airspeed_available &&
      calculated.flight.flying)
    info.ld_vario = GlideRatio(info.ld_vario, basic.indicated_airspeed,
                               -basic.total_energy_vario, 0.3);
  else
    info.ld_vario = INVALID_GLIDE_RATIO;

  CruiseGlideRatio(basic, info);
  Average30s(basic, info);
  VarioBySpeed(basic, info);
  CurrentThermal(basic, calculated, info);
  LiftDatabase(basic, calculated, info);
  MaxHeightGain(basic, calculated, info);
  NextLegEquivalentClimb(calculated, info, settings);
}
