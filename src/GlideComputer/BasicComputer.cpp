#include "BasicComputer.hpp"
#include "FlightData/CirclingInfo.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <algorithm>
#include <cmath>

namespace {

constexpr double GRAVITY = 9.81;

/** Where the wind triangle's air vector points: ground vector plus the
    vector towards where the wind comes from. */
struct AirVector {
  double x, y;

  AirVector(double ground_speed, Angle track, const SpeedVector &wind) noexcept
    :x(ground_speed * track.sin() + wind.norm * wind.bearing.sin()),
     y(ground_speed * track.cos() + wind.norm * wind.bearing.cos()) {}

  double Norm() const noexcept {
    return std::hypot(x, y);
  }

  Angle Bearing() const noexcept {
    return Angle::Radians(std::atan2(x, y)).AsBearing();
  }
};

bool
IsFlying(const DerivedInfo &calculated) noexcept
{
  return calculated.flight.flying;
}

} // namespace

void
FillPressures(MoreData &basic, const ComputerSettings &settings) noexcept
{
  const bool qnh_valid = settings.pressure_available &&
    settings.pressure.GetHectoPascal() > 100 &&
    settings.pressure.GetHectoPascal() < 1200;
  const AtmosphericPressure qnh = settings.pressure;

  if (basic.total_energy_vario_available) {
    basic.brutto_vario = basic.total_energy_vario;
    basic.brutto_vario_available = basic.total_energy_vario_available;
    if (!basic.netto_vario_available)
      basic.netto_vario = basic.total_energy_vario;
  }

  if (basic.static_pressure_available) {
    if (!basic.pressure_altitude_available) {
      basic.pressure_altitude =
        AtmosphericPressure::ToPressureAltitude(basic.static_pressure);
      basic.pressure_altitude_available = basic.static_pressure_available;
    }

    if (qnh_valid) {
      basic.baro_altitude = qnh.StaticPressureToQNHAltitude(basic.static_pressure);
      basic.baro_altitude_available = basic.static_pressure_available;
    }
  } else if (basic.pressure_altitude_available) {
    basic.static_pressure =
      AtmosphericPressure::FromPressureAltitude(basic.pressure_altitude);
    basic.static_pressure_available = basic.pressure_altitude_available;

    if (qnh_valid) {
      basic.baro_altitude = qnh.PressureToQNHAltitude(basic.pressure_altitude);
      basic.baro_altitude_available = basic.pressure_altitude_available;
    }
  } else if (qnh_valid && basic.baro_altitude_available) {
    basic.static_pressure = qnh.QNHAltitudeToStaticPressure(basic.baro_altitude);
    basic.static_pressure_available = basic.baro_altitude_available;
    basic.pressure_altitude =
      AtmosphericPressure::ToPressureAltitude(basic.static_pressure);
    basic.pressure_altitude_available = basic.baro_altitude_available;
  }

  basic.nav_altitude =
    settings.nav_baro_altitude_enabled && basic.baro_altitude_available
    ? basic.baro_altitude
    : basic.gps_altitude;
}

void
VarioFilter::Update(MoreData &basic, double sink_rate,
                    std::chrono::steady_clock::time_point now) noexcept
{
  new_output = false;

  if (!basic.brutto_vario_available) {
    basic.filtered_brutto_vario_available.Clear();
    basic.filtered_netto_vario_available.Clear();
    return;
  }

  const double new_tau =
    basic.settings.aux_value_b_available && basic.settings.aux_value_b > 0
    ? basic.settings.aux_value_b
    : 0;

  if (new_tau != tau) {
    tau = new_tau;
    restarted = true;
    value = basic.brutto_vario;
    new_output = true;
    if (tau <= 0) {
      basic.filtered_brutto_vario_available.Clear();
      basic.filtered_netto_vario_available.Clear();
      return;
    }
  } else if (tau <= 0) {
    new_output = true;
    return;
  }

  if (restarted) {
    restarted = false;
    value = basic.brutto_vario;
    last_update = last_output = now;
    new_output = true;
  } else {
    const double dt = std::chrono::duration<double>(now - last_update).count();
    if (dt > 0) {
      const double a = std::exp(-dt / tau);
      value = value * a + (1 - a) * basic.brutto_vario;
      last_update = now;
    }

    if (now - last_output >= std::chrono::seconds(1)) {
      last_output = now;
      new_output = true;
    }
  }

  basic.filtered_brutto_vario = value;
  basic.filtered_netto_vario = value - sink_rate;
  basic.filtered_brutto_vario_available = basic.brutto_vario_available;
  basic.filtered_netto_vario_available = basic.brutto_vario_available;
}

BasicComputer::BasicComputer(SteadyClock _clock) noexcept
  :clock(std::move(_clock))
{
  Reset();
}

void
BasicComputer::Reset() noexcept
{
  last_location = GeoPoint::Invalid();
  last_location_available.Clear();
  ground_speed_tracker.Reset();
  vario_filter.Reset();
}

inline void
BasicComputer::ComputeTrack(MoreData &basic, const MoreData &last_fix) noexcept
{
  if (basic.track_available || !basic.location_available ||
      !basic.location_available.IsNewerThan(last_fix.location_available) ||
      !last_fix.location_available)
    return;

  if (basic.location.Distance(last_fix.location) >= 1) {
    basic.track = last_fix.location.Bearing(basic.location);
    basic.track_available = basic.location_available;
  }
}

inline void
BasicComputer::ComputeGroundSpeed(MoreData &basic) noexcept
{
  if (basic.ground_speed_available) {
    ground_speed_tracker.Reset();
    last_location_available.Clear();
    return;
  }

  if (!basic.time_available || !basic.location_available) {
    basic.ground_speed = 0;
    ground_speed_tracker.Reset();
    last_location_available.Clear();
    return;
  }

  if (last_location_available) {
    if (basic.location_available.IsNewerThan(last_location_available)) {
      const double dt = ground_speed_tracker.Update(basic.time, 0.2, 5);
      if (dt > 0) {
        basic.ground_speed = basic.location.Distance(last_location) / dt;
        basic.ground_speed_available = basic.location_available;
      }
    }
  } else
    ground_speed_tracker.Update(basic.time, 0, 0);

  last_location = basic.location;
  last_location_available = basic.location_available;
}

inline void
BasicComputer::ComputeAirspeed(MoreData &basic, const DerivedInfo &calculated) noexcept
{
  if (basic.airspeed_available && basic.airspeed_real)
    return;

  const auto altitude = basic.GetAnyAltitude();

  if (!basic.airspeed_available && altitude) {
    double q = -1;
    if (basic.dynamic_pressure_available)
      q = basic.dynamic_pressure.GetHectoPascal();
    else if (basic.pitot_pressure_available && basic.static_pressure_available) {
      const double d = basic.pitot_pressure.GetHectoPascal() -
        basic.static_pressure.GetHectoPascal();
      /* 0.31 hPa as the sensors give it, not its nearest double */
      if (d >= 0.31 - 1e-9)
        q = d;
    }

    if (q >= 0) {
      basic.indicated_airspeed = std::sqrt(q * 163.26530612244895);
      basic.true_airspeed = basic.indicated_airspeed * AirDensityRatio(*altitude);
      basic.airspeed_available.Update(basic.clock);
      basic.airspeed_real = true;
      return;
    }
  }

  if (basic.ground_speed_available && calculated.wind_available &&
      IsFlying(calculated) &&
      !(basic.ground_speed > 0 && !basic.track_available)) {
    const AirVector air(basic.ground_speed, basic.track, calculated.wind);
    basic.true_airspeed = air.Norm();
    basic.indicated_airspeed = altitude
      ? basic.true_airspeed / AirDensityRatio(*altitude)
      : basic.true_airspeed;
    basic.airspeed_available.Update(basic.clock);
    basic.airspeed_real = false;
    return;
  }

  basic.airspeed_available.Clear();
}

inline void
BasicComputer::ComputeHeading(MoreData &basic, const DerivedInfo &calculated) noexcept
{
  AttitudeState &attitude = basic.attitude;
  if (attitude.heading_available)
    return;

  if (!basic.track_available) {
    attitude.heading = Angle::Zero();
    return;
  }

  if (basic.ground_speed_available && calculated.wind_available &&
      (basic.ground_speed > 0 || calculated.wind.norm > 0) &&
      IsFlying(calculated))
    attitude.heading = AirVector(basic.ground_speed, basic.track,
                                 calculated.wind).Bearing();
  else
    attitude.heading = basic.track;

  attitude.heading_available = basic.track_available;
}

inline void
BasicComputer::ComputeEnergyHeight(MoreData &basic) noexcept
{
  basic.energy_height = basic.airspeed_available
    ? basic.true_airspeed * basic.true_airspeed * 0.0509683995922528
    : 0;
  basic.te_altitude = basic.nav_altitude + basic.energy_height;
}

namespace {

double
StampSeconds(Validity v) noexcept
{
  return double(v.ToInteger()) / Validity::RESOLUTION;
}

/** The vario from one altitude source of this and the previous record:
    true when the source applies (valid in both). */
bool
VarioFromStamps(MoreData &basic, double now_value, Validity now_stamp,
                double last_value, Validity last_stamp) noexcept
{
  if (!now_stamp || !last_stamp)
    return false;

  if (now_stamp.IsNewerThan(last_stamp)) {
    const double dt = StampSeconds(now_stamp) - StampSeconds(last_stamp);
    basic.gps_vario = (now_value - last_value) / dt;
    basic.gps_vario_available = now_stamp;
  }
  return true;
}

} // namespace

inline void
BasicComputer::ComputeGPSVario(MoreData &basic, const MoreData &last_any,
                               const MoreData &last_fix) noexcept
{
  if (basic.noncomp_vario_available && last_any.noncomp_vario_available) {
    if (basic.noncomp_vario_available.IsNewerThan(last_any.noncomp_vario_available)) {
      basic.gps_vario = basic.noncomp_vario;
      basic.gps_vario_available = basic.noncomp_vario_available;
    }
    return;
  }

  if (VarioFromStamps(basic, basic.pressure_altitude,
                      basic.pressure_altitude_available,
                      last_any.pressure_altitude,
                      last_any.pressure_altitude_available))
    return;

  if (VarioFromStamps(basic, basic.baro_altitude,
                      basic.baro_altitude_available,
                      last_any.baro_altitude,
                      last_any.baro_altitude_available))
    return;

  if (basic.gps_altitude_available && last_fix.gps_altitude_available &&
      basic.time_available && last_fix.time_available) {
    const double dt = basic.time - last_fix.time;
    if (dt > 0) {
      basic.gps_vario = (basic.gps_altitude - last_fix.gps_altitude) / dt;
      basic.gps_vario_available = basic.gps_altitude_available;
    }
    return;
  }

  basic.gps_vario = 0;
  basic.gps_vario_available.Clear();
}

inline void
BasicComputer::ComputeAttitude(MoreData &basic, const DerivedInfo &calculated,
                               const CirclingInfo &circling) noexcept
{
  if (!IsFlying(calculated) || !basic.airspeed_available ||
      !(basic.ground_speed > 0 ||
        (calculated.wind_available && calculated.wind.norm > 0)))
    return;

  const double omega = std::isfinite(circling.turn_rate_heading)
    ? circling.turn_rate_heading
    : 0;
  const Angle bank = Angle::Radians(std::atan(omega * basic.true_airspeed / GRAVITY));

  AttitudeState &attitude = basic.attitude;
  if (!attitude.bank_angle_available) {
    attitude.bank_angle = bank;
    attitude.bank_angle_available =
      attitude.heading_available.IsNewerThan(basic.airspeed_available)
      ? attitude.heading_available
      : basic.airspeed_available;
  }

  if (!attitude.pitch_angle_available && basic.total_energy_vario_available) {
    attitude.pitch_angle =
      Angle::Radians(std::atan2(basic.gps_vario - basic.total_energy_vario,
                                basic.true_airspeed));
    Validity v = basic.airspeed_available;
    if (basic.gps_vario_available.IsNewerThan(v))
      v = basic.gps_vario_available;
    if (basic.total_energy_vario_available.IsNewerThan(v))
      v = basic.total_energy_vario_available;
    attitude.pitch_angle_available = v;
  }

  if (!basic.acceleration.available) {
    /* the turn rate is not smoothed: one heading glitch would give tens
       of g, which polar sink, netto and speed to fly would all take up */
    const double n = 1 / std::max(std::fabs(bank.cos()), 0.001);
    basic.acceleration.g_load = std::clamp(n, 1., MAX_ESTIMATED_LOAD_FACTOR);
    basic.acceleration.real = false;
    basic.acceleration.available = true;
  }
}

void
BasicComputer::FillBasic(MoreData &basic, const MoreData &last_any,
                         const MoreData &last_fix, const DerivedInfo &calculated,
                         const CirclingInfo &circling, double calculated_sink_rate,
                         const ComputerSettings &settings) noexcept
{
  ComputeTrack(basic, last_fix);
  ComputeGroundSpeed(basic);
  ComputeAirspeed(basic, calculated);
  ComputeHeading(basic, calculated);
  ComputeEnergyHeight(basic);
  ComputeGPSVario(basic, last_any, last_fix);

  if (basic.total_energy_vario_available) {
    basic.brutto_vario = basic.total_energy_vario;
    basic.brutto_vario_available = basic.total_energy_vario_available;
  } else {
    basic.brutto_vario = basic.gps_vario;
    basic.brutto_vario_available = basic.gps_vario_available;
  }

  double sink_rate = calculated_sink_rate;
  const GlidePolar &polar = settings.polar.glide_polar_task;
  if (IsFlying(calculated) && basic.airspeed_available && polar.IsValid()) {
    GlidePolar p = polar;
    if (const auto h = basic.GetAnyAltitude())
      p.SetTrueAirspeedRatio(AirDensityRatio(*h));
    const double n = basic.acceleration.available ? basic.acceleration.g_load : 1;
    sink_rate = -p.SinkRateUnderLoad(basic.true_airspeed, n);
  }

  if (!basic.netto_vario_available) {
    basic.netto_vario = basic.brutto_vario - sink_rate;
    basic.netto_vario_available = basic.brutto_vario_available;
  }

  vario_filter.Update(basic, sink_rate,
                      clock ? clock() : std::chrono::steady_clock::now());

  ComputeAttitude(basic, calculated, circling);
}
