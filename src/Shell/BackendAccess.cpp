#include "BackendAccess.hpp"
#include "Components.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "GlideComputer/CalculationThread.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"

#include <atomic>

static CalculationThread *
GetCalculationThread() noexcept
{
  return backend_components != nullptr
    ? backend_components->calculation_thread.get()
    : nullptr;
}

void
SuspendAllThreads() noexcept
{
  /* the map draws on the UI thread: nothing to suspend there */
  if (auto *t = GetCalculationThread(); t != nullptr && t->IsDefined())
    t->Suspend();
}

void
ResumeAllThreads() noexcept
{
  if (auto *t = GetCalculationThread(); t != nullptr && t->IsDefined())
    t->Resume();
}

void
ForceCalculation() noexcept
{
  if (auto *t = GetCalculationThread())
    t->ForceCalculation();
}

void
PushComputerSettingsToBackend(const ComputerSettings &settings) noexcept
{
  if (backend_components == nullptr)
    return;

  if (backend_components->protected_task_manager)
    backend_components->protected_task_manager
      ->SetGlidePolar(settings.polar.glide_polar_task);

  if (auto *t = GetCalculationThread())
    /* sets the forced flag and wakes the thread */
    t->SetPolarSettings(settings.polar);
}

static std::atomic_bool computer_settings_changed{false};

void
MarkComputerSettingsDirty() noexcept
{
  computer_settings_changed = true;
}

void
SendComputerSettings() noexcept
{
  const ComputerSettings &settings = GetComputerSettings();
  if (device_blackboard != nullptr) {
    const std::lock_guard lock{device_blackboard->mutex};
    device_blackboard->ReadComputerSettings(settings);
  }

  GetUIBlackboard().ReadComputerSettings(settings);

  if (auto *t = GetCalculationThread())
    t->SetComputerSettings(settings);

  if (computer_settings_changed.exchange(false))
    ForceCalculation();
}
