#include "RadioFrequencies.hpp"

#include "Device/Manager/MultipleDevices.hpp"
#include "FlightDataBlackboard/SettingsActions.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "InfoBoxes/InfoBoxManager.hpp"
#include "Shell/Components.hpp"
#include "Toolkit/Job/MessageOperationEnvironment.hpp"

namespace RadioFrequencies {

void
Set(bool active, ComputerSettings &settings, RadioFrequency frequency,
    const char *name, bool send, MultipleDevices *devices)
{
  RadioSettings &radio = settings.radio;
  (active ? radio.active_frequency : radio.standby_frequency) = frequency;
  auto &stored_name = active ? radio.active_name : radio.standby_name;
  if (name != nullptr)
    stored_name = name;
  else
    stored_name.clear();

  SettingsActions::MarkComputerSettingsChanged();
  InfoBoxManager::SetDirty();

  if (!send || devices == nullptr)
    return;

  MessageOperationEnvironment env;
  if (active)
    devices->PutActiveFrequency(frequency, name, env);
  else
    devices->PutStandbyFrequency(frequency, name, env);
}

namespace {

MultipleDevices *
RunningDevices() noexcept
{
  return backend_components != nullptr ? backend_components->devices.get()
                                        : nullptr;
}

} // namespace

void
InstallHooks() noexcept
{
  SettingsActions::SetActiveFrequency.Install(
    [](ComputerSettings &settings, RadioFrequency frequency,
       const char *name, bool send) {
      Set(true, settings, frequency, name, send, RunningDevices());
    });
  SettingsActions::SetStandbyFrequency.Install(
    [](ComputerSettings &settings, RadioFrequency frequency,
       const char *name, bool send) {
      Set(false, settings, frequency, name, send, RunningDevices());
    });
}

} // namespace RadioFrequencies
