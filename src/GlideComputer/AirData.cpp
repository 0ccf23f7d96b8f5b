#include "AirData.hpp"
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
  CirclingInfo &c = calculated.circling;
  if (c.circling || !basic.location_available || !basic.HasAltitude())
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
