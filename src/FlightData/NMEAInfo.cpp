#include "NMEAInfo.hpp"
#include "ProgramClock.hpp"

#include <cmath>
#include <type_traits>

using namespace std::chrono_literals;

static_assert(std::is_trivially_copyable_v<NMEAInfo>);

void
NMEAInfo::UpdateClock() noexcept
{
  clock = ProgramClockSeconds();
}

void
NMEAInfo::Reset() noexcept
{
  UpdateClock();

  alive.Clear();
  gps.Reset();
  acceleration.Reset();
  rotation_rates.Reset();
  attitude.Reset();

  location_available.Clear();
  location = GeoPoint::Invalid();

  track_available.Clear();
  track = Angle::Zero();

  airspeed_real = false;
  ground_speed_available.Clear();
  ground_speed = 0;
  airspeed_available.Clear();
  true_airspeed = 0;
  indicated_airspeed = 0;

  /* defined values: a source that marks an altitude valid without
     setting it (the simulator before a start altitude) shows sea level,
     not whatever the memory held */
  gps_altitude_available.Clear();
  gps_altitude = 0;
  ellipsoid_altitude_available.Clear();
  ellipsoid_altitude = 0;

  static_pressure_available.Clear();
  pitot_pressure_available.Clear();
  dynamic_pressure_available.Clear();
  sensor_calibration_available.Clear();

  baro_altitude_available.Clear();
  baro_altitude = 0;
  pressure_altitude_available.Clear();
  pressure_altitude = 0;
  igc_altitude_available.Clear();
  igc_altitude = 0;

  time_available.Clear();
  time = 0;
  date_time_utc = BrokenDateTime::Invalid();

  noncomp_vario_available.Clear();
  total_energy_vario_available.Clear();
  netto_vario_available.Clear();

  settings.Clear();

  external_wind_available.Clear();
  external_instantaneous_wind_available.Clear();
  temperature_available.Clear();
  variation_available.Clear();
  humidity_available.Clear();

  engine_value1_available.Clear();
  engine_revolutions_available.Clear();
  cylinder_head_temperature_available.Clear();
  exhaust_gas_temperature_available.Clear();

  heart_rate_available.Clear();
  blood_oxygen_available.Clear();
  engine_noise_level_available.Clear();
  voltage_available.Clear();
  battery_level_available.Clear();

  switch_state.Reset();
  stall_ratio_available.Clear();

  device.Clear();
  secondary_device.Clear();

  flarm.Clear();
}

void
NMEAInfo::SetDate(const BrokenDate &date) noexcept
{
  static_cast<BrokenDate &>(date_time_utc) = date;
}

void
NMEAInfo::SetTimeOfDay(double seconds) noexcept
{
  if (!std::isfinite(seconds))
    return;

  time = seconds;
  time_available.Update(clock);

  double second_of_day = std::fmod(std::floor(seconds), 86400.);
  if (second_of_day < 0)
    second_of_day += 86400;

  static_cast<BrokenTime &>(date_time_utc) =
    BrokenTime::FromSecondOfDay(static_cast<unsigned>(second_of_day));
}

std::optional<double>
NMEAInfo::GetAnyAltitude() const noexcept
{
  if (pressure_altitude_available)
    return pressure_altitude;

  if (baro_altitude_available)
    return baro_altitude;

  if (gps_altitude_available)
    return gps_altitude;

  return std::nullopt;
}

void
NMEAInfo::ProvideTrueAirspeedWithAltitude(double tas, double altitude) noexcept
{
  true_airspeed = tas;
  indicated_airspeed = tas / AirDensityRatio(altitude);
  airspeed_available.Update(clock);
  airspeed_real = true;
}

void
NMEAInfo::ProvideIndicatedAirspeedWithAltitude(double ias,
                                               double altitude) noexcept
{
  indicated_airspeed = ias;
  true_airspeed = ias * AirDensityRatio(altitude);
  airspeed_available.Update(clock);
  airspeed_real = true;
}

void
NMEAInfo::ProvideTrueAirspeed(double tas) noexcept
{
  if (const auto altitude = GetAnyAltitude()) {
    ProvideTrueAirspeedWithAltitude(tas, *altitude);
    return;
  }

  true_airspeed = indicated_airspeed = tas;
  airspeed_available.Update(clock);
  airspeed_real = true;
}

void
NMEAInfo::ProvideIndicatedAirspeed(double ias) noexcept
{
  if (const auto altitude = GetAnyAltitude()) {
    ProvideIndicatedAirspeedWithAltitude(ias, *altitude);
    return;
  }

  true_airspeed = indicated_airspeed = ias;
  airspeed_available.Update(clock);
  airspeed_real = true;
}

void
NMEAInfo::ProvidePressureAltitude(double value) noexcept
{
  /* the FLARM's altitude came with the weak value being replaced */
  if (pressure_altitude_available && pressure_altitude_weak)
    igc_altitude_available.Clear();

  pressure_altitude_weak = false;
  pressure_altitude = value;
  pressure_altitude_available.Update(clock);
}

void
NMEAInfo::ProvideBaroAltitudeTrue(double value) noexcept
{
  baro_altitude_weak = false;
  baro_altitude = value;
  baro_altitude_available.Update(clock);
}

void
NMEAInfo::ProvideGarminAltitude(double value, bool flarm_present) noexcept
{
  if (flarm_present) {
    igc_altitude = value;
    igc_altitude_available.Update(clock);

    if (!pressure_altitude_available || pressure_altitude_weak) {
      pressure_altitude = value;
      pressure_altitude_weak = true;
      pressure_altitude_available.Update(clock);
    } else
      igc_altitude_available.Clear();

    if (baro_altitude_weak)
      baro_altitude_available.Clear();
  } else {
    if (!baro_altitude_available || baro_altitude_weak) {
      baro_altitude = value;
      baro_altitude_weak = true;
      baro_altitude_available.Update(clock);
    }

    if (pressure_altitude_weak)
      pressure_altitude_available.Clear();
  }
}

namespace {

/** Takes @p other's stamp and value where this record has none. */
template<typename T>
inline void
ComplementValue(Validity &stamp, T &value,
                const Validity &other_stamp, const T &other_value) noexcept
{
  if (stamp.Complement(other_stamp))
    value = other_value;
}

} // namespace

void
NMEAInfo::Complement(const NMEAInfo &other) noexcept
{
  if (!other.alive)
    return;

  /* the first source wins the GPS state */
  if (!alive)
    gps = other.gps;

  alive.Complement(other.alive);

  if (time_available.Complement(other.time_available)) {
    time = other.time;
    date_time_utc = other.date_time_utc;
  }

  acceleration.Complement(other.acceleration);
  rotation_rates.Complement(other.rotation_rates);
  attitude.Complement(other.attitude);

  /* position and fix quality always come from one receiver */
  if (location_available.Complement(other.location_available)) {
    location = other.location;
    gps = other.gps;
  }

  ComplementValue(track_available, track, other.track_available, other.track);
  ComplementValue(ground_speed_available, ground_speed,
                  other.ground_speed_available, other.ground_speed);

  if ((other.airspeed_real || !airspeed_real) &&
      airspeed_available.Complement(other.airspeed_available)) {
    true_airspeed = other.true_airspeed;
    indicated_airspeed = other.indicated_airspeed;
    airspeed_real = other.airspeed_real;
  }

  ComplementValue(gps_altitude_available, gps_altitude,
                  other.gps_altitude_available, other.gps_altitude);
  ComplementValue(ellipsoid_altitude_available, ellipsoid_altitude,
                  other.ellipsoid_altitude_available, other.ellipsoid_altitude);

  /* static pressure, pitot pressure and pressure altitude come as a set
     from one source */
  bool take_pitot, take_pressure_altitude;
  if (!static_pressure_available && !pressure_altitude_available) {
    ComplementValue(static_pressure_available, static_pressure,
                    other.static_pressure_available, other.static_pressure);
    take_pitot = take_pressure_altitude = true;
  } else if (other.static_pressure_available) {
    take_pitot = take_pressure_altitude = false;
  } else {
    take_pitot = true;
    take_pressure_altitude = false;
  }

  ComplementValue(dynamic_pressure_available, dynamic_pressure,
                  other.dynamic_pressure_available, other.dynamic_pressure);

  if (take_pitot)
    ComplementValue(pitot_pressure_available, pitot_pressure,
                    other.pitot_pressure_available, other.pitot_pressure);

  if (sensor_calibration_available.Complement(other.sensor_calibration_available)) {
    sensor_calibration_offset = other.sensor_calibration_offset;
    sensor_calibration_factor = other.sensor_calibration_factor;
  }

  ComplementValue(baro_altitude_available, baro_altitude,
                  other.baro_altitude_available, other.baro_altitude);

  if (take_pressure_altitude)
    ComplementValue(pressure_altitude_available, pressure_altitude,
                    other.pressure_altitude_available, other.pressure_altitude);

  ComplementValue(igc_altitude_available, igc_altitude,
                  other.igc_altitude_available, other.igc_altitude);

  /* varios only from one source */
  if (!noncomp_vario_available && !total_energy_vario_available &&
      !netto_vario_available) {
    ComplementValue(noncomp_vario_available, noncomp_vario,
                    other.noncomp_vario_available, other.noncomp_vario);
    ComplementValue(total_energy_vario_available, total_energy_vario,
                    other.total_energy_vario_available, other.total_energy_vario);
    ComplementValue(netto_vario_available, netto_vario,
                    other.netto_vario_available, other.netto_vario);
  }

  settings.Complement(other.settings);

  ComplementValue(external_wind_available, external_wind,
                  other.external_wind_available, other.external_wind);
  ComplementValue(external_instantaneous_wind_available,
                  external_instantaneous_wind,
                  other.external_instantaneous_wind_available,
                  other.external_instantaneous_wind);

  ComplementValue(temperature_available, temperature,
                  other.temperature_available, other.temperature);
  ComplementValue(variation_available, magnetic_variation,
                  other.variation_available, other.magnetic_variation);
  ComplementValue(humidity_available, humidity,
                  other.humidity_available, other.humidity);

  ComplementValue(heart_rate_available, heart_rate,
                  other.heart_rate_available, other.heart_rate);
  ComplementValue(blood_oxygen_available, blood_oxygen,
                  other.blood_oxygen_available, other.blood_oxygen);
  ComplementValue(engine_noise_level_available, engine_noise_level,
                  other.engine_noise_level_available, other.engine_noise_level);
  ComplementValue(voltage_available, voltage,
                  other.voltage_available, other.voltage);
  ComplementValue(battery_level_available, battery_level,
                  other.battery_level_available, other.battery_level);

  switch_state.Complement(other.switch_state);

  ComplementValue(stall_ratio_available, stall_ratio,
                  other.stall_ratio_available, other.stall_ratio);

  flarm.Complement(other.flarm);

  ComplementValue(engine_value1_available, engine_value1,
                  other.engine_value1_available, other.engine_value1);
  ComplementValue(engine_revolutions_available, engine_revolutions,
                  other.engine_revolutions_available, other.engine_revolutions);
  ComplementValue(cylinder_head_temperature_available,
                  cylinder_head_temperature,
                  other.cylinder_head_temperature_available,
                  other.cylinder_head_temperature);
  ComplementValue(exhaust_gas_temperature_available, exhaust_gas_temperature,
                  other.exhaust_gas_temperature_available,
                  other.exhaust_gas_temperature);
}

void
NMEAInfo::Expire() noexcept
{
  if (location_available.Expire(clock, 10s))
    gps.Reset();
  else if (location_available)
    gps.Expire(clock);

  track_available.Expire(clock, 10s);
  ground_speed_available.Expire(clock, 10s);

  if (airspeed_available.Expire(clock, 30s))
    airspeed_real = false;

  gps_altitude_available.Expire(clock, 30s);
  ellipsoid_altitude_available.Expire(clock, 30s);
  static_pressure_available.Expire(clock, 30s);
  dynamic_pressure_available.Expire(clock, 30s);
  pitot_pressure_available.Expire(clock, 30s);
  sensor_calibration_available.Expire(clock, 1h);
  baro_altitude_available.Expire(clock, 30s);
  pressure_altitude_available.Expire(clock, 30s);
  igc_altitude_available.Expire(clock, 30s);

  noncomp_vario_available.Expire(clock, 5s);
  total_energy_vario_available.Expire(clock, 5s);
  netto_vario_available.Expire(clock, 5s);

  settings.Expire(clock);

  external_wind_available.Expire(clock, 10min);
  heart_rate_available.Expire(clock, 10s);
  blood_oxygen_available.Expire(clock, 3min);
  temperature_available.Expire(clock, 30s);
  humidity_available.Expire(clock, 30s);
  engine_noise_level_available.Expire(clock, 30s);
  voltage_available.Expire(clock, 5min);
  battery_level_available.Expire(clock, 5min);

  flarm.Expire(clock);

  engine_value1_available.Expire(clock, 3s);
  engine_revolutions_available.Expire(clock, 3s);
  cylinder_head_temperature_available.Expire(clock, 3s);
  exhaust_gas_temperature_available.Expire(clock, 3s);

  attitude.Expire(clock);
}

void
NMEAInfo::ExpireWallClock() noexcept
{
  ExpireWallClock(ProgramClockSeconds());
}

void
NMEAInfo::ExpireWallClock(double now) noexcept
{
  if (!alive)
    return;

  clock = now;

  if (alive.Expire(clock, 10s)) {
    /* a silent source leaves no position, time or traffic behind */
    time_available.Clear();
    gps.Reset();
    flarm.Clear();
  } else
    time_available.Expire(clock, 10s);
}
