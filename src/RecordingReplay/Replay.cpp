#include "Replay.hpp"
#include "RecordingLogger/Logger.hpp"
#include "AbstractReplay.hpp"
#include "DemoReplayGlue.hpp"
#include "IgcReplay.hpp"
#include "NmeaReplay.hpp"
#include "SensorLogReplay.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "GlideComputer/CalculationThread.hpp"
#include "GlideComputer/MergeThread.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"
#include "Task/Manager/TaskManager.hpp"

#include <algorithm>

using namespace std::chrono_literals;

namespace {

/** a fast-forward step yields to the UI loop after this */
constexpr auto STEP_BUDGET = 40ms;

constexpr double TAKEOFF_SPEED = 15;

Replay::Duration
Seconds(double s) noexcept
{
  return std::chrono::duration_cast<Replay::Duration>(
    std::chrono::duration<double>(s));
}

} // namespace

Replay::Replay(DeviceBlackboard &blackboard, ProtectedTaskManager *_task_manager,
               Clock _clock) noexcept
  :device_blackboard(blackboard), task_manager(_task_manager),
   now(_clock ? std::move(_clock)
       : Clock{[]{ return std::chrono::steady_clock::now(); }}),
   timer([this]{ OnTimer(); })
{
  device_config.Clear();
  next_data.Reset();
}

Replay::~Replay() noexcept
{
  Stop();
}

void
Replay::ScheduleTimer(Duration delay) noexcept
{
  scheduled = delay;
  timer.Schedule(delay);
}

void
Replay::CancelTimer() noexcept
{
  scheduled.reset();
  timer.Cancel();
}

void
Replay::OnTimer()
{
  scheduled.reset();
  if (const auto delay = Tick())
    ScheduleTimer(*delay);
}

void
Replay::ReleaseThreads() noexcept
{
  if (!threads_held)
    return;

  threads_held = false;
  try {
    resume_all_threads();
  } catch (...) {
  }
}

void
Replay::Start(Path _path, const DeviceConfig &config,
              std::function<bool()> keep_probing)
{
  /* the demo flies the task: its progress must not pass to the flight
     that takes over */
  const bool after_demo = replay != nullptr && path.IsNull();
  Stop();
  if (after_demo && task_manager != nullptr) {
    ProtectedTaskManager::ExclusiveLease lease(*task_manager);
    lease->Reset();
  }
  if (logger != nullptr)
    logger->ClearBuffer();

  std::unique_ptr<AbstractReplay> source;
  std::unique_ptr<CatmullRomInterpolator> new_interpolator;

  auto open_file = [&]() -> std::unique_ptr<AbstractReplay> {
    if (_path.EndsWithIgnoreCase(".igc"))
      return std::make_unique<IgcReplay>(_path);
    if (_path.EndsWithIgnoreCase(".lrsx"))
      return std::make_unique<SensorLogReplay>(_path);
    return std::make_unique<NmeaReplay>(_path, config);
  };

  if (_path.empty())
    source = CreateDemoReplay(device_blackboard, task_manager);
  else {
    /* a file without a single fix would play nothing and say nothing;
       the probe reads up to the first one */
    {
      const auto probe = open_file();
      probe->keep_reading = keep_probing;
      NMEAInfo first;
      first.Reset();
      if (!probe->Update(first)) {
        if (keep_probing && !keep_probing())
          throw std::runtime_error("Replay: the search for a fix was stopped");
        throw ReplayNoFixError{};
      }
    }

    source = open_file();
    if (_path.EndsWithIgnoreCase(".igc"))
      new_interpolator = std::make_unique<CatmullRomInterpolator>();
  }

  replay = std::move(source);
  interpolator = std::move(new_interpolator);
  path = _path.empty() ? AllocatedPath{} : AllocatedPath{_path};
  device_config = config;

  virtual_time = -1;
  fast_forward = -1;
  fast_forward_relative = false;
  clock.reset();
  next_data.Reset();
  count = 0;
  mode = FastForwardMode::NONE;

  if (on_start)
    on_start();

  ScheduleTimer(100ms);
}

void
Replay::Stop() noexcept
{
  if (replay == nullptr)
    return;

  CancelTimer();
  ReleaseThreads();
  mode = FastForwardMode::NONE;
  replay.reset();
  interpolator.reset();

  device_blackboard.StopReplay();

  if (logger != nullptr)
    logger->ClearBuffer();
}

void
Replay::SetTimeScale(double scale) noexcept
{
  time_scale = scale;
  if (replay != nullptr)
    SchedulePreserve(100ms);
}

double
Replay::GetProgress() const noexcept
{
  return replay != nullptr ? replay->GetProgress() : -1;
}

void
Replay::Publish(const NMEAInfo &data) noexcept
{
  {
    auto r = device_blackboard.LockReplayData();
    *r = data;
  }
  device_blackboard.ScheduleMerge();
}

bool
Replay::ReadNext()
{
  if (!replay->Update(next_data)) {
    Stop();
    return false;
  }

  ++count;
  return true;
}

bool
Replay::ReadTimed()
{
  do {
    if (!ReadNext())
      return false;
  } while (!next_data.time_available);
  return true;
}

void
Replay::SetVirtualTime(double t) noexcept
{
  virtual_time = t;
  if (fast_forward_relative) {
    fast_forward += virtual_time;
    fast_forward_relative = false;
  }
}

bool
Replay::FastForwardBy(double seconds) noexcept
{
  if (replay == nullptr)
    return false;

  SchedulePreserve(100ms);

  if (virtual_time >= 0) {
    fast_forward = virtual_time + seconds;
    fast_forward_relative = false;
    return true;
  }

  fast_forward = seconds;
  fast_forward_relative = true;
  return false;
}

bool
Replay::UpdateInterpolated()
{
  while (true) {
    if (interpolator->Ready() &&
        interpolator->GetPoint(2).time > virtual_time + 0.1) {
      if (virtual_time < 0)
        /* start on the fix the spline begins with */
        SetVirtualTime(std::max(0., interpolator->GetPoint(1).time));

      const auto &p1 = interpolator->GetPoint(1), &p2 = interpolator->GetPoint(2);
      const auto at = interpolator->Interpolate(virtual_time);

      NMEAInfo data = next_data;
      const double t = virtual_time;
      data.clock = t;
      data.alive.Update(t);
      data.SetTimeOfDay(t);

      data.location = at.location;
      data.location_available.Update(t);

      if (p2.time > p1.time) {
        data.ground_speed = p1.location.Distance(p2.location) / (p2.time - p1.time);
        data.track = interpolator->Interpolate(t - 0.05).location
          .Bearing(interpolator->Interpolate(t + 0.05).location);
      } else {
        data.ground_speed = 0;
        data.track = Angle::Zero();
      }
      data.ground_speed_available.Update(t);
      data.track_available.Update(t);

      data.gps_altitude = at.gps_altitude;
      data.gps_altitude_available.Update(t);
      data.baro_altitude = data.pressure_altitude = at.baro_altitude;
      data.baro_altitude_available.Update(t);
      data.pressure_altitude_available.Update(t);

      if (data.airspeed_available)
        data.airspeed_available.Update(t);

      Publish(data);
      return true;
    }

    if (!ReadTimed())
      return false;

    interpolator->Update(next_data.time, next_data.location,
                         next_data.gps_altitude, next_data.baro_altitude);
  }
}

bool
Replay::Update()
{
  if (replay == nullptr)
    return false;

  const auto t_now = now();

  if (time_scale <= 0) {
    if (virtual_time < 0) {
      if (!ReadTimed())
        return false;
      SetVirtualTime(next_data.time);
      if (interpolator) {
        interpolator->Reset();
        interpolator->Update(next_data.time, next_data.location,
                             next_data.gps_altitude, next_data.baro_altitude);
      }
      Publish(next_data);
    }
    clock = t_now;
    return true;
  }

  const double start_time = virtual_time;
  if (virtual_time >= 0) {
    if (fast_forward >= 0 && !fast_forward_relative) {
      virtual_time += 1;
      if (virtual_time >= fast_forward)
        fast_forward = -1;
    } else if (clock) {
      virtual_time += std::chrono::duration<double>(t_now - *clock).count() * time_scale;
    }
  }

  bool result = true;
  if (interpolator && fast_forward < 0) {
    result = UpdateInterpolated();
  } else if (!(next_data.time_available && next_data.time > virtual_time)) {
    if (next_data.time_available)
      Publish(next_data);

    while (true) {
      if (!ReadTimed()) {
        result = false;
        break;
      }

      const double t = next_data.time;
      if (virtual_time < 0) {
        SetVirtualTime(t);
        break;
      }
      if (t >= virtual_time)
        break;
      if (t < start_time) {
        /* the data jumped back: a new day */
        virtual_time = t;
        break;
      }
    }
  }

  if (replay != nullptr)
    clock = t_now;
  return result;
}

std::optional<Replay::Duration>
Replay::Tick()
{
  if (replay == nullptr)
    return std::nullopt;

  if (mode != FastForwardMode::NONE) {
    if (!FastForwardStep())
      return std::nullopt;
    return mode != FastForwardMode::NONE ? Duration{20ms} : Duration{100ms};
  }

  if (!Update())
    return std::nullopt;

  if (time_scale <= 0)
    return Duration{1s};
  if (fast_forward >= 0)
    return Duration{100ms};
  if (virtual_time < 0 || !next_data.time_available)
    return Duration{500ms};

  if (interpolator) {
    const Duration d = Seconds(1. / std::max(0.1, time_scale));
    return std::clamp<Duration>(d, 50ms, 1s);
  }

  const Duration d = Seconds((next_data.time - virtual_time) / time_scale);
  return std::clamp<Duration>(d, 100ms, 3s);
}

bool
Replay::FastForward(double target)
{
  if (replay == nullptr || mode != FastForwardMode::NONE || target < 0)
    return false;

  if (target <= virtual_time) {
    if (path.empty())
      return false;

    const AllocatedPath p{Path(path)};
    const DeviceConfig config = device_config;
    Start(p, config);
  }

  mode = FastForwardMode::TO_TIME;
  ff_target = target;
  ScheduleTimer(20ms);
  return true;
}

bool
Replay::FastForwardToTakeoff() noexcept
{
  if (replay == nullptr || mode != FastForwardMode::NONE)
    return false;

  mode = FastForwardMode::TO_TAKEOFF;
  ff_last_location = next_data.location_available
    ? next_data.location
    : GeoPoint::Invalid();
  ff_last_time = next_data.time_available ? next_data.time : -1;
  ScheduleTimer(20ms);
  return true;
}

bool
Replay::PlayRest(MergeThread &merge, CalculationThread &calculation,
                 double min_interval) noexcept
{
  if (replay == nullptr || mode != FastForwardMode::NONE)
    return false;

  mode = FastForwardMode::PLAY_REST;
  rest_interval = min_interval;
  rest_last_published = -1;
  rest_unpublished = false;
  merge_thread = &merge;
  calculation_thread = &calculation;

  merge.Trigger();
  if (!threads_held) {
    try {
      suspend_all_threads();
      threads_held = true;
    } catch (...) {
    }
  }

  ScheduleTimer(20ms);
  return true;
}

void
Replay::Resume() noexcept
{
  mode = FastForwardMode::NONE;

  if (next_data.time_available) {
    virtual_time = next_data.time;
    if (interpolator) {
      interpolator->Reset();
      interpolator->Update(next_data.time, next_data.location,
                           next_data.gps_altitude, next_data.baro_altitude);
    }
    clock = now();
    Publish(next_data);
  }

  SchedulePreserve(100ms);
}

bool
Replay::StepToTime(std::chrono::steady_clock::time_point deadline)
{
  unsigned n = 0;
  while (!next_data.time_available || next_data.time < ff_target) {
    if (++n % 256 == 0 && now() >= deadline)
      return true;

    if (!replay->Update(next_data)) {
      /* paused at the end */
      time_scale = 0;
      Resume();
      return true;
    }
    ++count;
  }

  Resume();
  return true;
}

bool
Replay::StepToTakeoff(std::chrono::steady_clock::time_point deadline)
{
  unsigned n = 0;
  while (true) {
    if (++n % 256 == 0 && now() >= deadline)
      return true;

    bool found = false;
    const NMEAInfo &d = next_data;
    if (d.ground_speed_available) {
      if (d.ground_speed >= TAKEOFF_SPEED)
        found = true;
      else if (d.location_available)
        ff_last_location = d.location;
    } else if (d.location_available) {
      if (d.time_available && ff_last_location.IsValid() && ff_last_time >= 0) {
        const double dt = d.time - ff_last_time;
        const double speed = dt > 0 ? ff_last_location.Distance(d.location) / dt : 0;
        found = speed >= TAKEOFF_SPEED;
      }
      ff_last_location = d.location;
    }

    if (d.time_available)
      ff_last_time = d.time;

    if (found) {
      Resume();
      return true;
    }

    if (!ReadNext())
      return false;
  }
}

bool
Replay::StepPlayRest(std::chrono::steady_clock::time_point deadline)
{
  const auto publish = [this]{
    rest_unpublished = false;
    {
      auto r = device_blackboard.LockReplayData();
      *r = next_data;
    }
    merge_thread->ReplayMerge();
    calculation_thread->ForceRun();
  };

  while (true) {
    if (!replay->Update(next_data)) {
      /* the end leaves the last record read in place */
      if (rest_unpublished)
        publish();
      ReleaseThreads();
      mode = FastForwardMode::NONE;
      time_scale = 0;
      if (play_rest_done)
        play_rest_done();
      return true;
    }
    ++count;

    if (next_data.time_available) {
      virtual_time = next_data.time;
      if (rest_last_published < 0 ||
          virtual_time < rest_last_published ||
          virtual_time >= rest_last_published + rest_interval) {
        rest_last_published = virtual_time;
        publish();
      } else
        rest_unpublished = true;
    }

    if (now() >= deadline)
      return true;
  }
}

bool
Replay::FastForwardStep()
{
  const auto deadline = now() + STEP_BUDGET;
  switch (mode) {
  case FastForwardMode::NONE:
    return true;
  case FastForwardMode::TO_TIME:
    return StepToTime(deadline);
  case FastForwardMode::TO_TAKEOFF:
    return StepToTakeoff(deadline);
  case FastForwardMode::PLAY_REST:
    return StepPlayRest(deadline);
  }
  return true;
}

unsigned
Replay::ProcessAll(MergeThread &merge, CalculationThread &calculation,
                   double min_interval)
{
  if (replay == nullptr || path.empty())
    return 0;

  CancelTimer();
  fast_forward = -1;
  fast_forward_relative = false;

  NMEAInfo data;
  data.Reset();
  NMEAInfo last;
  double last_published = -1;
  unsigned processed = 0;
  while (replay->Update(data)) {
    ++count;
    if (!data.time_available)
      continue;
    if (last_published >= 0 && data.time >= last_published &&
        data.time < last_published + min_interval)
      continue;

    last_published = data.time;
    {
      auto r = device_blackboard.LockReplayData();
      *r = data;
    }
    merge.ReplayMerge();
    calculation.ForceRun();
    last = data;
    ++processed;
  }

  if (processed > 0) {
    next_data = last;
    virtual_time = last.time;
  }
  return processed;
}
