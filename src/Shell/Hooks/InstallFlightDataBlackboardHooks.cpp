#include "InstallHooks.hpp"
#include "Device/Manager/MultipleDevicesSettingsPort.hpp"
#include "FlightDataBlackboard/ApplyExternalSettings.hpp"
#include "FlightDataBlackboard/DeviceBlackboard.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "Shell/CommandLine.hpp"
#include "Shell/Components.hpp"
#include "Shell/BackendAccess.hpp"
#include "Shell/RadioFrequencies.hpp"
#include "Task/Manager/ProtectedTaskManager.hpp"

void
ShellHooks::InstallFlightDataBlackboardHooks() noexcept
{
  SettingsActions::GetDeviceSettingsPort.Install([]() -> DeviceSettingsPort * {
    return backend_components != nullptr
      ? backend_components->device_settings_port.get()
      : nullptr;
  });
  SettingsActions::PushComputerSettings.Install(PushComputerSettingsToBackend);
  SettingsActions::MarkComputerSettingsChanged.Install(MarkComputerSettingsDirty);
  RadioFrequencies::InstallHooks();

  get_active_waypoint.Install([]() -> WaypointPtr {
    if (backend_components == nullptr ||
        !backend_components->protected_task_manager)
      return nullptr;
    return backend_components->protected_task_manager->GetActiveWaypoint();
  });

  is_simulator_mode.Install([]{ return GetCommandLineOptions().simulator; });
}
