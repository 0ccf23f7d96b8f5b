#include "ReplayHarness.hpp"
#include "Foundation/Geo/GeoVector.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

ReplayRig::ReplayRig(const ComputerSettings &settings, Waypoints *waypoints,
                     const RasterTerrain *terrain,
                     ProtectedTaskManager *task_manager,
                     ProtectedRoutePlanner *route_planner)
  :computer(settings, waypoints, terrain, task_manager, route_planner,
            [this] { return SteadyNow(); }),
   merge(blackboard, nullptr, &computer.GetTraceRecorder(),
         [this] { return SteadyNow(); }),
   calculation(blackboard, computer)
{
  computer.ResetFlight(true);
  SetSettings(settings);
}

ReplayRig::~ReplayRig() noexcept = default;

void
ReplayRig::SetSettings(const ComputerSettings &settings) noexcept
{
  {
    const std::lock_guard lock{blackboard.mutex};
    blackboard.SetComputerSettings() = settings;
  }
  calculation.SetComputerSettings(settings);
}

void
ReplayRig::Feed(const NMEAInfo &record)
{
  if (record.time_available) {
    if (last_time >= 0 && record.time > last_time)
      steady_seconds += record.time - last_time;
    last_time = record.time;
  }

  {
    auto replay = blackboard.LockReplayData();
    *replay = record;
  }

  merge.ReplayMerge();
  calculation.ForceRun();
}

void
StampReplayRecord(NMEAInfo &record, double time_of_day) noexcept
{
  record.clock = time_of_day;
  record.alive.Update(time_of_day);
  record.gps.real = false;
  record.gps.replay = true;
}

/* IGC */

IgcReplaySource::IgcReplaySource(const std::string &path)
  :file(std::fopen(path.c_str(), "r"))
{
  if (file == nullptr)
    throw std::runtime_error("Failed to open " + path);
}

IgcReplaySource::~IgcReplaySource() noexcept
{
  std::fclose(file);
}

namespace {

bool
ParseDigits(const char *p, unsigned n, long &value) noexcept
{
  long v = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (p[i] < '0' || p[i] > '9')
      return false;
    v = v * 10 + (p[i] - '0');
  }
  value = v;
  return true;
}

/** A signed field of @p n characters ("-0012" too). */
bool
ParseSigned(const char *p, unsigned n, long &value) noexcept
{
  if (*p == '-') {
    if (!ParseDigits(p + 1, n - 1, value))
      return false;
    value = -value;
    return true;
  }
  return ParseDigits(p, n, value);
}

} // namespace

void
IgcReplaySource::ParseExtensions(const char *line) noexcept
{
  extensions.clear();
  long count;
  if (!ParseDigits(line + 1, 2, count))
    return;

  const std::size_t length = std::strlen(line);
  for (long i = 0; i < count; ++i) {
    const std::size_t offset = 3 + 7 * std::size_t(i);
    if (offset + 7 > length)
      break;

    long start, end;
    if (!ParseDigits(line + offset, 2, start) ||
        !ParseDigits(line + offset + 2, 2, end) || start < 8 || end < start)
      continue;

    Extension e;
    e.start = unsigned(start);
    e.end = unsigned(end);
    std::memcpy(e.code, line + offset + 4, 3);
    e.code[3] = 0;
    extensions.push_back(e);
  }
}

bool
IgcReplaySource::ParseFix(const char *line, NMEAInfo &record) const noexcept
{
  const std::size_t length = std::strlen(line);
  if (length < 35 || line[0] != 'B' || line[24] != 'A')
    return false;

  long hh, mm, ss, lat_deg, lat_min, lon_deg, lon_min;
  if (!ParseDigits(line + 1, 2, hh) || !ParseDigits(line + 3, 2, mm) ||
      !ParseDigits(line + 5, 2, ss) || hh > 23 || mm > 59 || ss > 59 ||
      !ParseDigits(line + 7, 2, lat_deg) || !ParseDigits(line + 9, 5, lat_min) ||
      !ParseDigits(line + 15, 3, lon_deg) || !ParseDigits(line + 18, 5, lon_min))
    return false;

  double latitude = lat_deg + lat_min / 60000.;
  double longitude = lon_deg + lon_min / 60000.;
  if (line[14] == 'S')
    latitude = -latitude;
  else if (line[14] != 'N')
    return false;
  if (line[23] == 'W')
    longitude = -longitude;
  else if (line[23] != 'E')
    return false;

  long pressure_altitude, gps_altitude;
  if (!ParseSigned(line + 25, 5, pressure_altitude) ||
      !ParseSigned(line + 30, 5, gps_altitude))
    return false;

  record.Reset();
  if (date.IsPlausible())
    record.SetDate(date);

  const double time = double(hh * 3600 + mm * 60 + ss);
  StampReplayRecord(record, time);
  record.SetTimeOfDay(time);

  record.location = GeoPoint::FromDegrees(longitude, latitude);
  record.location_available.Update(record.clock);

  if (gps_altitude != 0) {
    record.gps_altitude = double(gps_altitude);
    record.gps_altitude_available.Update(record.clock);
  }

  if (pressure_altitude != 0) {
    record.pressure_altitude = record.baro_altitude = double(pressure_altitude);
    record.pressure_altitude_available.Update(record.clock);
    record.baro_altitude_available.Update(record.clock);
  }

  double tas = -1, ias = -1;
  for (const Extension &e : extensions) {
    if (e.end > length)
      continue;

    long value;
    if (!ParseSigned(line + e.start - 1, e.end - e.start + 1, value))
      continue;

    if (std::strcmp(e.code, "ENL") == 0 && value >= 0) {
      record.engine_noise_level = unsigned(value);
      record.engine_noise_level_available.Update(record.clock);
    } else if (std::strcmp(e.code, "RPM") == 0) {
      record.engine_revolutions = float(value) / 60;
      record.engine_revolutions_available.Update(record.clock);
    } else if (std::strcmp(e.code, "TRT") == 0) {
      record.track = Angle::Degrees(double(value));
      record.track_available.Update(record.clock);
    } else if (std::strcmp(e.code, "GSP") == 0) {
      record.ground_speed = value / 3.6;
      record.ground_speed_available.Update(record.clock);
    } else if (std::strcmp(e.code, "TAS") == 0)
      tas = value / 3.6;
    else if (std::strcmp(e.code, "IAS") == 0)
      ias = value / 3.6;
    else if (std::strcmp(e.code, "SIU") == 0) {
      record.gps.satellites_used = int(value);
      record.gps.satellites_used_available.Update(record.clock);
    }
  }

  if (tas >= 0 && ias >= 0) {
    record.true_airspeed = tas;
    record.indicated_airspeed = ias;
    record.airspeed_real = true;
    record.airspeed_available.Update(record.clock);
  } else if (tas >= 0) {
    if (record.baro_altitude_available)
      record.ProvideTrueAirspeedAtAltitude(tas, record.baro_altitude);
    else
      record.ProvideTrueAirspeed(tas);
  } else if (ias >= 0)
    record.ProvideIndicatedAirspeed(ias);

  return true;
}

bool
IgcReplaySource::Next(NMEAInfo &record)
{
  char line[1024];
  while (std::fgets(line, sizeof(line), file) != nullptr) {
    line[std::strcspn(line, "\r\n")] = 0;

    if (line[0] == 'B') {
      if (ParseFix(line, record))
        return true;
    } else if (std::strncmp(line, "HFDTE", 5) == 0) {
      const char *p = line + 5;
      if (std::strncmp(p, "DATE:", 5) == 0)
        p += 5;
      long d, m, y;
      if (ParseDigits(p, 2, d) && ParseDigits(p + 2, 2, m) &&
          ParseDigits(p + 4, 2, y))
        date = BrokenDate(unsigned(2000 + y), unsigned(m), unsigned(d));
    } else if (line[0] == 'I')
      ParseExtensions(line);
  }

  return false;
}

/* NMEA */

NmeaReplaySource::NmeaReplaySource(const std::string &path)
  :file(std::fopen(path.c_str(), "r"))
{
  if (file == nullptr)
    throw std::runtime_error("Failed to open " + path);
  parser.real = false;
  record.Reset();
}

NmeaReplaySource::~NmeaReplaySource() noexcept
{
  std::fclose(file);
}

bool
NmeaReplaySource::Next(NMEAInfo &out)
{
  char line[1024];
  while (std::fgets(line, sizeof(line), file) != nullptr) {
    line[std::strcspn(line, "\r\n")] = 0;

    if (record.time_available && last_fix_time >= 0) {
      const double d = record.time - last_fix_time;
      clock += d > 0 ? d : (d == 0 ? 0.01 : 1);
    } else
      clock += 1;
    last_fix_time = record.time_available ? record.time : -1;
    record.clock = clock;

    if (parser.ParseLine(line, record)) {
      record.gps.replay = true;
      record.alive.Update(clock);
    }

    const std::size_t length = std::strlen(line);
    if ((length >= 6 && line[0] == '$' && line[1] == 'G' &&
         std::strncmp(line + 3, "RMC", 3) == 0) ||
        std::strncmp(line, "$FLYSEN", 7) == 0) {
      out = record;
      return true;
    }
  }

  return false;
}

/* synthetic */

void
SyntheticFlight::Emit(double ground_speed, Angle track, double airspeed)
{
  NMEAInfo record;
  record.Reset();
  record.SetDate(date);
  StampReplayRecord(record, time);
  record.SetTimeOfDay(time);

  record.location = location;
  record.location_available.Update(record.clock);
  record.gps_altitude = altitude;
  record.gps_altitude_available.Update(record.clock);
  record.ground_speed = ground_speed;
  record.ground_speed_available.Update(record.clock);
  record.track = track.AsBearing();
  record.track_available.Update(record.clock);

  if (with_airspeed)
    record.ProvideTrueAirspeed(airspeed);

  records.push_back(record);
}

SyntheticFlight &
SyntheticFlight::Stand(unsigned seconds)
{
  for (unsigned i = 0; i < seconds; ++i) {
    time += 1;
    Emit(0, heading, 0);
  }
  return *this;
}

SyntheticFlight &
SyntheticFlight::Move(unsigned seconds, double speed, double climb)
{
  for (unsigned i = 0; i < seconds; ++i) {
    location = GeoVector(speed, heading).EndPoint(location);
    altitude += climb;
    time += 1;
    Emit(speed, heading, speed);
  }
  return *this;
}

namespace {

/** The ground vector of an air vector in a wind (bearing it comes from). */
std::pair<double, Angle>
GroundVector(double airspeed, Angle heading, const SpeedVector &wind) noexcept
{
  const double x = airspeed * heading.sin() - wind.norm * wind.bearing.sin();
  const double y = airspeed * heading.cos() - wind.norm * wind.bearing.cos();
  return {std::hypot(x, y), Angle::Radians(std::atan2(x, y)).AsBearing()};
}

} // namespace

SyntheticFlight &
SyntheticFlight::Glide(unsigned seconds, double airspeed, double sink)
{
  return Circle(seconds, airspeed, 0, -sink);
}

SyntheticFlight &
SyntheticFlight::Circle(unsigned seconds, double airspeed,
                        double turn_rate_deg, double climb)
{
  for (unsigned i = 0; i < seconds; ++i) {
    heading = (heading + Angle::Degrees(turn_rate_deg)).AsBearing();
    const auto [speed, track] = GroundVector(airspeed, heading, wind);
    location = GeoVector(speed, track).EndPoint(location);
    altitude += climb;
    time += 1;
    Emit(speed, track, airspeed);
  }
  return *this;
}

SyntheticFlight &
SyntheticFlight::Landing(unsigned roll_seconds, unsigned stand_seconds)
{
  for (unsigned i = 0; i < roll_seconds; ++i) {
    const double speed = 20. * (roll_seconds - i - 1) / roll_seconds;
    location = GeoVector(speed, heading).EndPoint(location);
    time += 1;
    Emit(speed, heading, speed);
  }
  return Stand(stand_seconds);
}
