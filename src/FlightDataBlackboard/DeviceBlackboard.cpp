#include "DeviceBlackboard.hpp"
#include "FlightData/ProgramClock.hpp"
#include "Foundation/Geo/Geodesy.hpp"
#include "Foundation/OS/Thread/WorkerThread.hpp"

#include <stdexcept>

std::unique_ptr<DeviceBlackboard> device_blackboard;

static void
CheckSlot(unsigned n)
{
  if (n >= DeviceBlackboard::NUMDEV)
    throw std::out_of_range("No such device slot");
}

DeviceBlackboard::DeviceBlackboard() noexcept
{
  for (auto &i : per_device_data)
    i.Reset();
  real_data.Reset();
  simulator_data.Reset();
  replay_data.Reset();
}

void
DeviceBlackboard::ScheduleMerge() noexcept
{
  if (WorkerThread *thread = merge_thread.load())
    thread->Trigger();
}

DeviceBlackboard::Locked<NMEAInfo>
DeviceBlackboard::LockSlot(unsigned n)
{
  CheckSlot(n);
  return {mutex, per_device_data[n]};
}

const NMEAInfo &
DeviceBlackboard::RealState(unsigned n) const
{
  CheckSlot(n);
  return per_device_data[n];
}

NMEAInfo &
DeviceBlackboard::SetRealState(unsigned n)
{
  CheckSlot(n);
  return per_device_data[n];
}

bool
DeviceBlackboard::IsFlarm(unsigned n) const
{
  return RealState(n).flarm.IsDetected();
}

void
DeviceBlackboard::Merge() noexcept
{
  Merge(ProgramClockSeconds());
}

void
DeviceBlackboard::Merge(double now) noexcept
{
  real_data.Reset();

  /* slot 0 first: the lowest slot wins every sensor value it has */
  for (auto &basic : per_device_data) {
    if (!basic.alive)
      continue;

    basic.clock = now;
    basic.Expire();
    real_data.Complement(basic);
  }

  real_clock.Update(real_data);

  NMEAInfo &merged = gps_info;

  if (replay_data.alive) {
    /* the replay runs on its own clock */
    replay_data.Expire();
    merged = replay_data;
    replay_clock.Update(merged);
  } else if (simulator_data.alive) {
    simulator_data.clock = now;
    simulator_data.Expire();
    merged = simulator_data;
  } else {
    merged = real_data;
  }
}

void
DeviceBlackboard::ExpireWallClock() noexcept
{
  ExpireWallClock(ProgramClockSeconds());
}

void
DeviceBlackboard::ExpireWallClock(double now) noexcept
{
  const std::lock_guard lock{mutex};

  if (!Basic().alive)
    return;

  bool modified = false;
  for (auto &basic : per_device_data) {
    if (!basic.alive)
      continue;

    basic.ExpireWallClock(now);
    if (!basic.alive)
      modified = true;
  }

  if (modified)
    ScheduleMerge();
}

void
DeviceBlackboard::SimulatorTouchFix(NMEAInfo &basic, double now) noexcept
{
  basic.clock = now;
  basic.alive.Update(now);
  basic.gps.simulator = true;
  basic.gps.real = false;

  /* before a start position or a jump there is no fix to claim: a
     record marked valid would hand out the invalid point and an altitude
     nobody set */
  if (basic.location.IsValid()) {
    basic.location_available.Update(now);
    basic.track_available.Update(now);
    basic.ground_speed_available.Update(now);
    basic.gps_altitude_available.Update(now);
  }

  /* a record without a date gets none (an invented one would be taken
     for the real date), but its time of day runs as a GPS without a
     date gives it, so that a logger never writes an invalid time */
  if (basic.date_time_utc.IsPlausible()) {
    basic.time_available.Update(now);
    basic.time += 1;
    basic.date_time_utc = basic.date_time_utc + std::chrono::seconds{1};
  } else {
    basic.SetTimeOfDay(basic.time + 1);
  }
}

void
DeviceBlackboard::ProcessSimulation() noexcept
{
  ProcessSimulation(ProgramClockSeconds());
}

void
DeviceBlackboard::ProcessSimulation(double now) noexcept
{
  if (!is_simulator_mode())
    return;

  const std::lock_guard lock{mutex};

  SimulatorTouchFix(simulator_data, now);

  /* one second along the track */
  if (simulator_data.location.IsValid())
    simulator_data.location =
      FindLatitudeLongitude(simulator_data.location, simulator_data.track,
                            simulator_data.ground_speed);

  ScheduleMerge();
}

void
DeviceBlackboard::StopReplay() noexcept
{
  const std::lock_guard lock{mutex};

  replay_data.Reset();

  ScheduleMerge();
}

void
DeviceBlackboard::SetSimulatorLocation(const GeoPoint &location) noexcept
{
  const std::lock_guard lock{mutex};
  SimulatorTouchFix(simulator_data, ProgramClockSeconds());
  simulator_data.location = location;
  ScheduleMerge();
}

void
DeviceBlackboard::SetSimulatorSpeed(double speed) noexcept
{
  const std::lock_guard lock{mutex};
  SimulatorTouchFix(simulator_data, ProgramClockSeconds());
  simulator_data.ground_speed = speed;
  ScheduleMerge();
}

void
DeviceBlackboard::SetSimulatorTrack(Angle track) noexcept
{
  const std::lock_guard lock{mutex};
  SimulatorTouchFix(simulator_data, ProgramClockSeconds());
  simulator_data.track = track.AsBearing();
  ScheduleMerge();
}

void
DeviceBlackboard::SetSimulatorAltitude(double altitude) noexcept
{
  const std::lock_guard lock{mutex};
  SimulatorTouchFix(simulator_data, ProgramClockSeconds());
  simulator_data.gps_altitude = altitude;
  ScheduleMerge();
}
