#include "MacCreadyStep.hpp"
#include "InfoBoxManager.hpp"

#include "FlightDataBlackboard/DeviceSettingsPort.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Profile/Profile.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"

#include <algorithm>

bool
ApplyMacCreadyStep(ComputerSettings &settings, double step, bool abort_mode)
{
  const double mc = settings.polar.glide_polar_task.GetMC();

  if (abort_mode) {
    const double old_safety = settings.task.safety_mc;
    const double safety = std::clamp(old_safety + step, 0., 10.);
    if (safety == old_safety)
      return false;

    settings.task.safety_mc = safety;
    SettingsActions::MarkComputerSettingsChanged();
    SettingsActions::PushComputerSettings(settings);
    InfoBoxManager::SetDirty();

    if (auto *port = SettingsActions::GetDeviceSettingsPort()) {
      if (safety < mc)
        port->PutMacCready(safety);
      else if (old_safety < mc)
        port->PutMacCready(mc);
    }
    return true;
  }

  const double next = std::clamp(mc + step, 0., 5.);
  if (next == mc)
    return false;

  settings.task.auto_mc = false;
  Profile::Set("AutoMc", "0");
  SettingsActions::SetMacCready(settings, next, true);
  return true;
}
