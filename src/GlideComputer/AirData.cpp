#include "AirData.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Terrain/RasterTerrain.hpp"
#include "Thermal/ThermalSource.hpp"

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

  circling_detector.Reset();
  thermal_band_tracker.Reset();
  wave_detector.Reset();
  wind_tracker.Reset();
  thermal_locator.Reset();
  lift_database_reset_pending = true;

  if (full)
    flight_phase_detector.Reset();
}

void
GlideComputerAirData::AirDataStep(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept
{
  /* terrain */
  calculated.terrain_valid = false;
  calculated.terrain_altitude = 0;
  calculated.altitude_agl_valid = false;
  if (terrain != nullptr && basic.location_available) {
    const TerrainHeight height = terrain->GetTerrainHeight(basic.location);
    if (!height.IsInvalid()) {
      calculated.terrain_valid = true;
      calculated.terrain_altitude = height.GetValue() < -29999 ? 0 : height.GetValue();
      if (basic.HasAltitude()) {
        calculated.altitude_agl = basic.nav_altitude - calculated.terrain_altitude;
        calculated.altitude_agl_valid = true;
      }
    }
  }

  /* sun times, every 15 minutes of clock */
  if (basic.location_available && basic.time_available &&
      static_cast<const BrokenDate &>(basic.date_time_utc).IsPlausible()) {
    const double stamp = calculated.sun_data_available
      ? double(calculated.sun_data_available.ToInteger()) / Validity::RESOLUTION
      : 0;
    if (!calculated.sun_data_available || basic.clock < stamp ||
        basic.clock >= stamp + 900) {
      calculated.sun_data = SunEphemeris::CalcSunTimes(basic.location,
                                                 basic.date_time_utc,
                                                 settings.GetUTCOffset());
      calculated.sun_data_available.Update(basic.clock);
    }
  }

  /* sink rate of the polar */
  const GlidePolar &polar = settings.polar.glide_polar_task;
  if (calculated.flight.flying && basic.airspeed_available && polar.IsValid()) {
    GlidePolar p = polar;
    if (const auto h = basic.GetAnyAltitude())
      p.SetTrueAirspeedRatio(AirDensityRatio(*h));
    const double n = basic.acceleration.available ? basic.acceleration.g_load : 1;
    calculated.sink_rate = -p.SinkRateUnderLoad(basic.true_airspeed, n);
  } else
    calculated.sink_rate = 0;
}

void
GlideComputerAirData::UpdateFlightPhase(const MoreData &basic,
                                        DerivedInfo &calculated, const ComputerSettings &settings) noexcept
{
  if (basic.time_available &&
      flight_reset_tracker.Update(basic.time, 0, 180) < 0) {
    /* the clock jumped: nothing of the old flight applies */
    ResetAirData(true);
    flight_reset_tracker.Update(basic.time, 0, 180);
    calculated.flight.Reset();
    calculated.circling.Reset();
  }

  const GlidePolar &polar = settings.polar.glide_polar_task;
  const double takeoff_speed = polar.IsValid() ? polar.GetVTakeoff() : 10;
  flight_phase_detector.Compute(takeoff_speed, basic, calculated,
                                calculated.flight);
}

void
GlideComputerAirData::ProcessAutoQNH(const MoreData &basic,
                                     DerivedInfo &calculated, const ComputerSettings &settings) noexcept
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

  if (!found && calculated.terrain_valid) {
    altitude = calculated.terrain_altitude;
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
                                        DerivedInfo &calculated, const ComputerSettings &settings) noexcept
{
  if (!basic.HasAltitude() || !basic.location_available) {
    calculated.gr = INVALID_GLIDE_RATIO;
    calculated.average_gr = 0;
    return;
  }

  if (gr_last_location_available) {
    if (basic.location_available.IsNewerThan(gr_last_location_available)) {
      const double distance = gr_last_location.Distance(basic.location);
      calculated.gr = GlideRatio(calculated.gr, distance,
                           gr_last_altitude - basic.nav_altitude, 0.1);

      if (calculated.flight.flying && !calculated.circling.circling) {
        if (!gr_calculator.IsInitialised())
          gr_calculator.Initialize(
            GlideRatioCalculator::SizeForSetting(settings.average_eff_time));
        gr_calculator.Add(unsigned(std::lround(distance)),
                          int(std::lround(basic.nav_altitude)));
        calculated.average_gr = gr_calculator.Calculate();
      }
    }
  } else {
    calculated.gr = INVALID_GLIDE_RATIO;
    calculated.average_gr = 0;
  }

  gr_last_location = basic.location;
  gr_last_altitude = basic.nav_altitude;
  gr_last_location_available = basic.location_available;
}

void
GlideComputerAirData::CruiseGlideRatio(const MoreData &basic,
                                       DerivedInfo &calculated) noexcept
{
  if (!basic.location_available) {
    calculated.cruise_gr = INVALID_GLIDE_RATIO;
    return;
  }

  CirclingInfo &c = calculated.circling;
  if (c.circling || !basic.HasAltitude())
    return;

  if (c.cruise_start_time >= 0 && c.cruise_start_location.IsValid())
    calculated.cruise_gr = GlideRatio(calculated.cruise_gr,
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
                                 DerivedInfo &calculated) noexcept
{
  if (!basic.time_available)
    return;

  const double dt = average_tracker.Update(basic.time, 1, 0);
  if (calculated.circling.circling_changed || dt < 0) {
    ring_size = ring_position = 0;
    calculated.average = basic.brutto_vario;
    calculated.netto_average = basic.netto_vario;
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
  calculated.average = b / ring_size;
  calculated.netto_average = nt / ring_size;
}

void
GlideComputerAirData::VarioBySpeed(const MoreData &basic,
                                   DerivedInfo &calculated) noexcept
{
  if (!basic.airspeed_available || !(basic.indicated_airspeed > 0) ||
      !(basic.true_airspeed > 0) || !basic.total_energy_vario_available ||
      calculated.circling.circling ||
      (basic.acceleration.available && basic.acceleration.real &&
       std::fabs(basic.acceleration.g_load - 1) > 0.25))
    return;

  const long slot = std::lround(basic.indicated_airspeed);
  if (slot < 0 || slot > 99)
    return;

  auto &count = calculated.vario_by_speed_count[slot];
  auto &sum = calculated.vario_by_speed_sum[slot];
  if (count >= 32768) {
    count /= 2;
    sum /= 2;
  }

  sum += basic.indicated_airspeed / basic.true_airspeed * basic.total_energy_vario;
  ++count;
}

void
GlideComputerAirData::NextLegEquivalentClimb(DerivedInfo &calculated, const ComputerSettings &) noexcept
{
  /* needs the next leg's figures in the task statistics and the polar's
     climb rate over two legs, neither of which exists yet */
  calculated.next_legs_equivalent_climb = {-1, -1};
}

void
GlideComputerAirData::VerticalStep(const MoreData &basic, DerivedInfo &calculated, const ComputerSettings &settings) noexcept
{
  ProcessAutoQNH(basic, calculated, settings);

  Turning(basic, calculated, settings);
  ThermalBand(basic, calculated);
  Wave(basic, calculated, settings);
  Wind(basic, calculated, settings);

  if (basic.location_available)
    ThermalLocator(basic, calculated);

  if (calculated.circling.circling_changed && !calculated.circling.circling)
    LastThermal(basic, calculated);

  CurrentGlideRatio(basic, calculated, settings);

  if (basic.total_energy_vario_available && basic.airspeed_available &&
      calculated.flight.flying)
    calculated.ld_vario = GlideRatio(calculated.ld_vario, basic.indicated_airspeed,
                               -basic.total_energy_vario, 0.3);
  else
    calculated.ld_vario = INVALID_GLIDE_RATIO;

  CruiseGlideRatio(basic, calculated);
  Average30s(basic, calculated);
  VarioBySpeed(basic, calculated);
  CurrentThermal(basic, calculated);
  LiftDatabase(basic, calculated);
  MaxHeightGain(basic, calculated);
  NextLegEquivalentClimb(calculated, settings);
}

void
GlideComputerAirData::Turning(const MoreData &basic, DerivedInfo &calculated,
                              const ComputerSettings &settings) noexcept
{
  CirclingInfo &c = calculated.circling;
  const bool was_circling = c.circling;

  circling_detector.UpdateTurnRates(c, basic, calculated.flight);
  circling_detector.UpdateMode(c, basic, calculated.flight, settings.circling);
  c.circling_changed = c.circling != was_circling;
  circling_detector.UpdateClimbShares(basic, calculated.flight, c);
}

void
GlideComputerAirData::ThermalBand(const MoreData &basic,
                                  DerivedInfo &calculated) noexcept
{
  thermal_band_tracker.Update(basic, calculated.circling.circling,
                              calculated.thermal_band_current,
                              calculated.thermal_band_accumulated);
}

void
GlideComputerAirData::Wave(const MoreData &basic, DerivedInfo &calculated,
                           const ComputerSettings &settings) noexcept
{
  wave_detector.Compute(basic, calculated.flight, calculated.wave,
                        settings.wave_assistant);
}

void
GlideComputerAirData::Wind(const MoreData &basic, DerivedInfo &calculated,
                           const ComputerSettings &settings) noexcept
{
  wind_tracker.Estimate(settings, settings.polar.glide_polar_task, basic,
                        calculated);
  wind_tracker.Select(settings, basic, calculated);
  WindTracker::HeadWind(basic, calculated);
}

void
GlideComputerAirData::ThermalLocator(const MoreData &basic,
                                     DerivedInfo &calculated) noexcept
{
  const CirclingInfo &c = calculated.circling;
  const SpeedVector wind = calculated.wind_available
    ? calculated.wind
    : SpeedVector::Zero();
  thermal_locator.Process(c.circling && c.turning,
                          basic.time_available ? basic.time : 0,
                          basic.location, basic.netto_vario, wind,
                          calculated.thermal_locator);
}

void
GlideComputerAirData::LastThermal(const MoreData &basic,
                                  DerivedInfo &calculated) noexcept
{
  const CirclingInfo &c = calculated.circling;
  if (c.climb_start_time < 0)
    return;

  const double duration = c.cruise_start_time - c.climb_start_time;
  const double gain = c.cruise_start_altitude_te - c.climb_start_altitude_te;
  if (duration < 45 || !(gain > 0))
    return;

  OneClimbInfo &t = calculated.last_thermal;
  const bool had_previous = t.IsDefined();
  t.start_time = c.climb_start_time;
  t.end_time = c.cruise_start_time;
  t.duration = duration;
  t.gain = gain;
  /* the navigation altitude: the total-energy one holds the energy
     height already */
  t.start_altitude = c.climb_start_altitude;
  t.lift_rate = gain / duration;
  calculated.last_thermal_average_smooth = had_previous
    ? 0.7 * calculated.last_thermal_average_smooth + 0.3 * t.lift_rate
    : t.lift_rate;

  /* where it rose from */
  if (!calculated.thermal_locator.estimate_valid || !basic.HasAltitude())
    return;

  const SpeedVector wind = calculated.wind_available
    ? calculated.wind
    : SpeedVector::Zero();
  if (calculated.wind_available && wind.norm > 10 * t.lift_rate)
    return;

  const auto source =
    EstimateThermalSource(terrain,
                          calculated.thermal_locator.estimate_location,
                          basic.nav_altitude, t.lift_rate, wind);
  if (source.ground_height > 0)
    calculated.thermal_locator.AddSource({source.location,
                                          source.ground_height,
                                          t.lift_rate,
                                          basic.time_available ? basic.time : 0});
}

void
GlideComputerAirData::CurrentThermal(const MoreData &basic,
                                     DerivedInfo &calculated) noexcept
{
  const CirclingInfo &c = calculated.circling;
  OneClimbInfo &t = calculated.current_thermal;

  if (!c.circling) {
    t = calculated.last_thermal;
    return;
  }

  if (c.climb_start_time >= 0) {
    t.start_time = c.climb_start_time;
    t.end_time = basic.time;
    t.duration = basic.time - c.climb_start_time;
    t.start_altitude = c.climb_start_altitude;
    t.gain = basic.te_altitude - c.climb_start_altitude_te;
    t.lift_rate = t.duration > 0 ? t.gain / t.duration : 0;
  } else {
    t.duration = t.gain = t.lift_rate = 0;
  }
}

void
GlideComputerAirData::LiftDatabase(const MoreData &basic,
                                   DerivedInfo &calculated) noexcept
{
  if (lift_database_reset_pending) {
    lift_sector_tracker.Reset(calculated.lift_database);
    lift_database_reset_pending = false;
  }

  lift_sector_tracker.Update(calculated.lift_database, basic,
                             calculated.circling);
  calculated.lift_database_available.Update(basic.clock);
}

void
GlideComputerAirData::MaxHeightGain(const MoreData &basic,
                                    DerivedInfo &calculated) noexcept
{
  circling_detector.UpdateHeightGain(basic, calculated.flight,
                                     calculated.circling);
}
