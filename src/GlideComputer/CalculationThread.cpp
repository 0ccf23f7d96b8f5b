#include "CalculationThread.hpp"
#include "GlideComputer.hpp"
#include "GlideComputerHooks.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "Foundation/OS/DisplayCapabilities.hpp"
#include "Foundation/OS/LogFile.hpp"

using namespace std::chrono_literals;

CalculationThread::CalculationThread(DeviceBlackboard &blackboard,
                                     GlideComputer &_glide_computer) noexcept
  :WorkerThread("CalcThread", 450ms, 100ms, 50ms),
   device_blackboard(blackboard), glide_computer(_glide_computer)
{
}

void
CalculationThread::SetComputerSettings(const ComputerSettings &new_settings) noexcept
{
  const std::lock_guard lock{settings_mutex};
  settings = new_settings;
}

void
CalculationThread::SetPolarSettings(const PolarSettings &polar) noexcept
{
  {
    const std::lock_guard lock{settings_mutex};
    settings.polar = polar;
    force = true;
  }

  Trigger();
}

void
CalculationThread::ForceCalculation() noexcept
{
  {
    const std::lock_guard lock{settings_mutex};
    force = true;
  }

  Trigger();
}

void
CalculationThread::ResetFlight() noexcept
{
  {
    const std::lock_guard lock{settings_mutex};
    reset_flight = true;
  }

  Trigger();
}

void
CalculationThread::MaybeResetFlight() noexcept
{
  {
    const std::lock_guard lock{settings_mutex};
    if (!reset_flight)
      return;
    reset_flight = false;
  }

  glide_computer.ResetFlight(true);
}

CalculationThread::Duration
CalculationThread::GetPeriod(bool replay, bool epaper, bool slow_cpu) noexcept
{
  if (replay && epaper)
    return 900ms;
  if (replay && !slow_cpu)
    return Duration::zero();
  if (epaper)
    return 900ms;
  return 450ms;
}

CalculationThread::Duration
CalculationThread::GetPeriodMin() const noexcept
{
  return GetPeriod(replay.load(), HasEPaper(), IsSlowCPU());
}

bool
CalculationThread::CopyIn(bool &forced) noexcept
{
  Validity old_stamp, new_stamp;

  {
    const std::lock_guard lock{device_blackboard.mutex};
    old_stamp = glide_computer.basic.location_available;
    new_stamp = device_blackboard.Basic().location_available;
    glide_computer.basic = device_blackboard.Basic();
    replay.store(glide_computer.basic.gps.replay);
  }

  const std::lock_guard lock{settings_mutex};
  glide_computer.settings = settings;
  forced = force;
  force = false;
  /* a lost position is news too: what was computed from it goes */
  return old_stamp.IsOlderThan(new_stamp) ||
    (old_stamp.IsValid() && !new_stamp.IsValid());
}

void
CalculationThread::CopyBack() noexcept
{
  const std::lock_guard lock{device_blackboard.mutex};
  device_blackboard.SetCalculated() = glide_computer.calculated;
}

void
CalculationThread::Tick() noexcept
{
  MaybeResetFlight();

  bool forced;
  const bool new_fix = CopyIn(forced);

  glide_computer.Expire();

  bool idle_due = false;
  if (forced || new_fix)
    idle_due = glide_computer.ProcessGPS(forced);

  CopyBack();

  if (forced || new_fix)
    send_data_notify();

  if (idle_due) {
    try {
      glide_computer.ProcessIdle(false);
    } catch (...) {
      LogErrorWithMessage(std::current_exception(), "ProcessIdle");
    }
  }
}

void
CalculationThread::ForceRun() noexcept
{
  MaybeResetFlight();

  bool forced;
  CopyIn(forced);

  glide_computer.Expire();
  glide_computer.ProcessGPS(true);

  try {
    glide_computer.ProcessIdle(false);
  } catch (...) {
    LogErrorWithMessage(std::current_exception(), "ProcessIdle");
  }

  CopyBack();
}
