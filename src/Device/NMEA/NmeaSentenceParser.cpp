#include "NmeaSentenceParser.hpp"
#include "Checksum.hpp"
#include "FieldReader.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/Geo/Geoid.hpp"
#include "Foundation/Time/BrokenTime.hpp"
#include "Foundation/Time/BrokenDate.hpp"
#include "Foundation/Units/Units.hpp"

#include <limits>

namespace {

constexpr bool
IsAlpha(char ch) noexcept
{
  return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

inline void
SetBrokenTime(NMEAInfo &info, const BrokenTime &t) noexcept
{
  info.date_time_utc.hour = t.hour;
  info.date_time_utc.minute = t.minute;
  info.date_time_utc.second = t.second;
}

inline double
KnotsToMetresPerSecond(double value) noexcept
{
  return Units::ToSysUnit(value, Unit::KNOTS);
}

} // namespace

bool
NmeaSentenceParser::ParseLine(const char *line, NMEAInfo &info) noexcept
{
  if (line[0] != '$')
    return false;

  /* the checksum is mandatory */
  if (!VerifyNmeaChecksum(line))
    return false;

  NmeaFieldReader reader(line);
  const std::string_view type = reader.ReadView();
  if (type.size() <= 5)
    return false;

  if (type == "$LK8EX1")
    return LK8EX1(reader, info);

  if (IsAlpha(type[1]) && IsAlpha(type[2])) {
    /* any talker */
    const std::string_view t = type.substr(3);
    if (t == "GSA")
      return GSA(reader, info);
    if (t == "GLL")
      return GLL(reader, info);
    if (t == "RMC")
      return RMC(reader, info);
    if (t == "GGA")
      return GGA(reader, info);
    if (t == "HDM")
      return HDM(reader, info);
    if (t == "MWV")
      return MWV(reader, info);
  }

  if (type[1] == 'P') {
    const std::string_view t = type.substr(1);
    if (t == "PTAS1")
      return PTAS1(reader, info);
    if (t == "PFLAE")
      return PFLAE(reader, info);
    if (t == "PFLAV")
      return PFLAV(reader, info);
    if (t == "PFLAA")
      return PFLAA(reader, info);
    if (t == "PFLAU")
      return PFLAU(reader, info);
    if (t == "PFLAJ")
      return PFLAJ(reader, info);
    if (t == "PFLAQ")
      return PFLAQ(reader, info);
    if (t == "PFLAM")
      return PFLAM(reader, info);
    if (t == "PGRMZ")
      return PGRMZ(reader, info);
  }

  return false;
}

bool
NmeaSentenceParser::TimeHasAdvanced(double t, NMEAInfo &info) noexcept
{
  /* a step back is taken for a glitch, except the wrap past midnight */
  const bool advanced = t >= last_time ||
    (t < 3600 && last_time >= 82800);

  last_time = t;

  if (advanced)
    info.SetTimeOfDay(t);

  return advanced;
}

bool
NmeaSentenceParser::GGA(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  BrokenTime broken_time;
  double time_of_day;
  if (!line.ReadTime(broken_time, time_of_day))
    return true;

  SetBrokenTime(info, broken_time);

  /* the position comes from RMC and GLL only */
  line.Skip(4);

  const double clock = info.clock;

  unsigned fix_quality;
  if (line.ReadUnsigned(fix_quality) && fix_quality <= 0xff) {
    info.gps.fix_quality = static_cast<std::uint8_t>(fix_quality);
    info.gps.fix_quality_available.Update(clock);
  }

  unsigned satellites;
  if (line.ReadUnsigned(satellites) &&
      satellites <= unsigned(std::numeric_limits<int>::max())) {
    info.gps.satellites_used = static_cast<int>(satellites);
    info.gps.satellites_used_available.Update(clock);
  }

  if (!TimeHasAdvanced(time_of_day, info))
    return true;

  info.gps.real = real;
  info.gps.internal_gps = false;

  info.gps.hdop = line.ReadDouble(-1.);

  double altitude;
  const bool have_altitude = line.ReadAltitude(altitude);

  double separation;
  const bool have_separation = line.ReadAltitude(separation);

  if (!have_altitude) {
    /* a separation alone is no altitude */
    info.gps_altitude_available.Clear();
    info.ellipsoid_altitude_available.Clear();
    return true;
  }

  info.gps_altitude = altitude;
  info.gps_altitude_available.Update(clock);

  if (have_separation && separation != 0) {
    info.ellipsoid_altitude = altitude + separation;
  } else {
    /* without a separation the receiver gives the ellipsoid height */
    info.ellipsoid_altitude = altitude;
    if (use_geoid && info.location_available)
      info.gps_altitude = altitude - GetGeoidSeparation(info.location);
  }

  info.ellipsoid_altitude_available.Update(clock);
  return true;
}

bool
NmeaSentenceParser::RMC(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  BrokenTime broken_time;
  double time_of_day;
  if (!line.ReadTime(broken_time, time_of_day))
    return true;

  SetBrokenTime(info, broken_time);

  const char status = line.ReadFirstChar();

  GeoPoint location;
  const bool have_location = line.ReadGeoPoint(location);

  double speed;
  const bool have_speed = line.ReadDouble(speed);

  Angle track;
  const bool have_track = line.ReadBearing(track);

  BrokenDate date;
  if (line.ReadDate(date))
    info.SetDate(date);

  double variation;
  bool have_variation = line.ReadDouble(variation);
  switch (line.ReadChar()) {
  case 'E':
    break;

  case 'W':
    variation = -variation;
    break;

  default:
    have_variation = false;
  }

  if (!TimeHasAdvanced(time_of_day, info))
    return true;

  const double clock = info.clock;

  if (have_location)
    info.location = location;

  if (status == 'A' && have_location)
    info.location_available.Update(clock);
  else
    info.location_available.Clear();

  if (have_speed) {
    info.ground_speed = KnotsToMetresPerSecond(speed);
    info.ground_speed_available.Update(clock);
  }

  /* the track of a receiver that hardly moves is noise */
  if (have_track && info.ground_speed_available && info.ground_speed > 2) {
    info.track = track;
    info.track_available.Update(clock);
  }

  if (have_variation) {
    info.magnetic_variation = Angle::Degrees(variation);
    info.variation_available.Update(clock);
  } else
    info.variation_available.Clear();

  info.gps.internal_gps = false;
  info.gps.real = real;
  return true;
}

bool
NmeaSentenceParser::GLL(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  GeoPoint location;
  const bool have_location = line.ReadGeoPoint(location);

  BrokenTime broken_time;
  double time_of_day;
  if (!line.ReadTime(broken_time, time_of_day))
    return true;

  SetBrokenTime(info, broken_time);

  const char status = line.ReadFirstChar();

  if (!TimeHasAdvanced(time_of_day, info))
    return true;

  if (status == 'A' && have_location) {
    info.location = location;
    info.location_available.Update(info.clock);
  } else
    info.location_available.Clear();

  info.gps.internal_gps = false;
  info.gps.real = real;
  return true;
}

bool
NmeaSentenceParser::GSA(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  line.Skip();

  /* fix type 1: no fix */
  if (line.ReadInt(0) == 1)
    info.location_available.Clear();

  for (auto &id : info.gps.satellite_ids)
    id = line.ReadInt(0);
  info.gps.satellite_ids_available.Update(info.clock);

  info.gps.pdop = line.ReadDouble(-1.);
  info.gps.hdop = line.ReadDouble(-1.);
  info.gps.vdop = line.ReadDouble(-1.);
  return true;
}

bool
NmeaSentenceParser::HDM(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  Angle heading;
  if (line.ReadBearing(heading)) {
    info.attitude.heading = heading;
    info.attitude.heading_available.Update(info.clock);
  } else
    info.attitude.heading_available.Clear();

  return true;
}

bool
NmeaSentenceParser::MWV(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  Angle angle;
  if (!line.ReadBearing(angle))
    return false;

  /* only the true wind is of use; a relative one is ignored */
  if (line.ReadChar() != 'T')
    return true;

  double speed;
  if (!line.ReadDouble(speed))
    return false;

  switch (line.ReadChar()) {
  case 'M':
    break;

  case 'N':
    speed = Units::ToSysUnit(speed, Unit::KNOTS);
    break;

  case 'K':
    speed = Units::ToSysUnit(speed, Unit::KILOMETER_PER_HOUR);
    break;

  default:
    return false;
  }

  if (line.ReadChar() == 'A') {
    info.external_wind = SpeedVector(angle, speed);
    info.external_wind_available.Update(info.clock);
  }

  return true;
}

bool
NmeaSentenceParser::PGRMZ(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  double altitude;
  if (line.ReadAltitude(altitude))
    info.ProvideGarminAltitude(altitude, info.flarm.IsDetected());

  return true;
}

bool
NmeaSentenceParser::PTAS1(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  double value;

  /* knots × 10 with an offset of 200 */
  if (line.ReadDouble(value)) {
    info.total_energy_vario = KnotsToMetresPerSecond((value - 200) * 0.1);
    info.total_energy_vario_available.Update(info.clock);
  }

  line.Skip();

  /* feet with an offset of 2000 */
  if (line.ReadDouble(value))
    info.ProvidePressureAltitude(Units::ToSysUnit(value - 2000, Unit::FEET));

  if (line.ReadDouble(value))
    info.ProvideTrueAirspeed(KnotsToMetresPerSecond(value));

  return true;
}

bool
NmeaSentenceParser::LK8EX1(NmeaFieldReader &line, NMEAInfo &info) noexcept
{
  /* each field has its own value for "not available" */

  const double clock = info.clock;

  double pressure;
  const bool have_pressure = line.ReadDouble(pressure) && pressure != 999999;
  if (have_pressure) {
    info.static_pressure = AtmosphericPressure::Pascal(pressure);
    info.static_pressure_available.Update(clock);
  }

  double altitude;
  if (line.ReadDouble(altitude) && altitude != 99999 && !have_pressure)
    info.ProvidePressureAltitude(altitude);

  double vario;
  if (line.ReadDouble(vario) && vario != 9999) {
    info.noncomp_vario = vario / 100;
    info.noncomp_vario_available.Update(clock);
  }

  double temperature;
  if (line.ReadDouble(temperature) && temperature != 99) {
    info.temperature = Units::ToSysUnit(temperature, Unit::DEGREES_CELCIUS);
    info.temperature_available.Update(clock);
  }

  double battery;
  if (line.ReadDouble(battery) && battery != 999) {
    /* 1000 and up is a percentage */
    if (battery >= 1000 && battery <= 1100) {
      info.battery_level = battery - 1000;
      info.battery_level_available.Update(clock);
    } else {
      info.voltage = battery;
      info.voltage_available.Update(clock);
    }
  }

  return true;
}
