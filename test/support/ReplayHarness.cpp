#include "ReplayHarness.hpp"
#include "Foundation/Geo/GeoVector.hpp"
#include "Device/Config/DeviceConfig.hpp"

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
{
  record.Reset();
  try {
    replay = std::make_unique<IgcReplay>(Path(path.c_str()));
  } catch (...) {
    throw std::runtime_error("Failed to open " + path);
  }
}

IgcReplaySource::~IgcReplaySource() noexcept = default;

bool
IgcReplaySource::Next(NMEAInfo &out)
{
  if (!replay->Update(record))
    return false;
  out = record;
  return true;
}

/* NMEA */

NmeaReplaySource::NmeaReplaySource(const std::string &path)
{
  record.Reset();
  DeviceConfig config;
  config.Clear();
  try {
    replay = std::make_unique<NmeaReplay>(Path(path.c_str()), config);
  } catch (...) {
    throw std::runtime_error("Failed to open " + path);
  }
}

NmeaReplaySource::~NmeaReplaySource() noexcept = default;

bool
NmeaReplaySource::Next(NMEAInfo &out)
{
  if (!replay->Update(record))
    return false;
  out = record;
  return true;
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
