#pragma once

// Small setters shared by the drivers: each stores one value of the
// slot's record in system units with the record's clock as its stamp.

#include "Device/NMEA/Checksum.hpp"
#include "Device/NMEA/FieldReader.hpp"
#include "Device/NMEA/Writer.hpp"
#include "FlightData/NMEAInfo.hpp"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

namespace DriverUtil {

inline constexpr double KNOTS = 0.514444;
inline constexpr double KMH = 1 / 3.6;
inline constexpr double FEET = 0.3048;
inline constexpr double CELSIUS_OFFSET = 273.15;

inline void
SetTotalEnergyVario(NMEAInfo &info, double value) noexcept
{
  info.total_energy_vario = value;
  info.total_energy_vario_available.Update(info.clock);
}

inline void
SetNettoVario(NMEAInfo &info, double value) noexcept
{
  info.netto_vario = value;
  info.netto_vario_available.Update(info.clock);
}

inline void
SetNoncompVario(NMEAInfo &info, double value) noexcept
{
  info.noncomp_vario = value;
  info.noncomp_vario_available.Update(info.clock);
}

inline void
SetTemperatureCelsius(NMEAInfo &info, double value) noexcept
{
  info.temperature = value + CELSIUS_OFFSET;
  info.temperature_available.Update(info.clock);
}

inline void
SetHumidity(NMEAInfo &info, double value) noexcept
{
  info.humidity = value;
  info.humidity_available.Update(info.clock);
}

inline void
SetVoltage(NMEAInfo &info, double value) noexcept
{
  info.voltage = value;
  info.voltage_available.Update(info.clock);
}

inline void
SetBatteryLevel(NMEAInfo &info, double value) noexcept
{
  info.battery_level = value;
  info.battery_level_available.Update(info.clock);
}

inline void
SetStaticPressure(NMEAInfo &info, AtmosphericPressure value) noexcept
{
  info.static_pressure = value;
  info.static_pressure_available.Update(info.clock);
}

inline void
SetPitotPressure(NMEAInfo &info, AtmosphericPressure value) noexcept
{
  info.pitot_pressure = value;
  info.pitot_pressure_available.Update(info.clock);
}

inline void
SetDynamicPressure(NMEAInfo &info, AtmosphericPressure value) noexcept
{
  info.dynamic_pressure = value;
  info.dynamic_pressure_available.Update(info.clock);
}

inline void
SetExternalWind(NMEAInfo &info, SpeedVector wind) noexcept
{
  info.external_wind = wind;
  info.external_wind_available.Update(info.clock);
}

inline void
SetInstantaneousWind(NMEAInfo &info, SpeedVector wind) noexcept
{
  info.external_instantaneous_wind = wind;
  info.external_instantaneous_wind_available.Update(info.clock);
}

inline void
SetBank(NMEAInfo &info, Angle value) noexcept
{
  info.attitude.bank_angle = value;
  info.attitude.bank_angle_available.Update(info.clock);
}

inline void
SetPitch(NMEAInfo &info, Angle value) noexcept
{
  info.attitude.pitch_angle = value;
  info.attitude.pitch_angle_available.Update(info.clock);
}

inline void
SetHeading(NMEAInfo &info, Angle value) noexcept
{
  info.attitude.heading = value.AsBearing();
  info.attitude.heading_available.Update(info.clock);
}

inline void
SetTrack(NMEAInfo &info, Angle value) noexcept
{
  info.track = value.AsBearing();
  info.track_available.Update(info.clock);
}

inline void
SetGroundSpeed(NMEAInfo &info, double value) noexcept
{
  info.ground_speed = value;
  info.ground_speed_available.Update(info.clock);
}

inline void
SetGpsAltitude(NMEAInfo &info, double value) noexcept
{
  info.gps_altitude = value;
  info.gps_altitude_available.Update(info.clock);
}

/** A load factor measured by the instrument. */
inline void
SetGLoad(NMEAInfo &info, double g) noexcept
{
  info.acceleration.g_load = g;
  info.acceleration.available = true;
  info.acceleration.real = true;
}

/** Both airspeeds together, as the instrument measured them. */
inline void
SetBothAirspeeds(NMEAInfo &info, double tas, double ias) noexcept
{
  info.true_airspeed = tas;
  info.indicated_airspeed = ias;
  info.airspeed_available.Update(info.clock);
  info.airspeed_real = true;
}

/** Reads a number and checks min <= value <= max. */
inline bool
ReadInRange(NmeaFieldReader &r, double &value, double min, double max) noexcept
{
  double v;
  if (!r.ReadDouble(v) || v < min || v > max)
    return false;
  value = v;
  return true;
}

/** The two values of an instrument's flight mode switch. */
struct FlightModeValues {
  int cruise = 0, circling = 1;
};

/** The instrument's flight mode switch; other values leave the mode as
    it was. */
inline void
ReadFlightMode(NmeaFieldReader &r, NMEAInfo &info,
               FlightModeValues values = {}) noexcept
{
  int mode;
  if (r.ReadInt(mode)) {
    if (mode == values.cruise)
      info.switch_state.flight_mode = SwitchState::FlightMode::CRUISE;
    else if (mode == values.circling)
      info.switch_state.flight_mode = SwitchState::FlightMode::CIRCLING;
  }
}

/** A sentence type ("$PXYZ") and the parser of the fields after it. */
struct Sentence {
  std::string_view type;
  bool (*parse)(NmeaFieldReader &r, NMEAInfo &info) noexcept;
};

/** Checks the line's checksum and hands it to the parser of its type;
    false for a bad checksum or a type that none of @p sentences takes. */
inline bool
ParseSentence(const char *line, NMEAInfo &info,
              std::span<const Sentence> sentences) noexcept
{
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader r{line};
  const auto type = r.ReadView();
  for (const auto &s : sentences)
    if (type == s.type)
      return s.parse(r, info);
  return false;
}

/** The g load of three accelerations, when all three were read. */
inline bool
ReadGLoad3(NmeaFieldReader &r, double &g, double scale = 1) noexcept
{
  double x = 0, y = 0, z = 0;
  const bool have_x = r.ReadDouble(x);
  const bool have_y = r.ReadDouble(y);
  const bool have_z = r.ReadDouble(z);
  if (!have_x || !have_y || !have_z)
    return false;
  g = std::sqrt(x * x + y * y + z * z) * scale;
  return true;
}

/** Writes the body that @p format gives, cut to @p size - 1 characters,
    with its checksum and line end. */
template<std::size_t size, typename... Args>
void
WriteFormattedNMEA(Port &port, OperationEnvironment &env, const char *format,
                   Args... args)
{
  char buffer[size];
  std::snprintf(buffer, size, format, args...);
  PortWriteNMEA(port, buffer, env);
}

} // namespace DriverUtil
