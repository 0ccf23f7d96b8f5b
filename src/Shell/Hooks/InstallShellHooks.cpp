#include "InstallHooks.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "Shell/Audio/Install.hpp"
#include "Shell/BackendAccess.hpp"
#include "Shell/Components.hpp"
#include "Shell/DialogHooks.hpp"
#include "Shell/GaugeDialogHooks.hpp"
#include "Shell/Input/InputHooks.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/PageConfig/PageDialogs.hpp"
#include "Shell/QuickMenu/QuickMenu.hpp"
#include "Shell/ReplayDialogGlue.hpp"
#include "Toolkit/Job/PopupOperationEnvironment.hpp"

void
ShellHooks::InstallShellHooks() noexcept
{
  register_devices.Install([]{
    if (backend_components == nullptr || !backend_components->devices)
      return false;
    auto &devices = *backend_components->devices;
    devices.Configure(GetDeviceConfigs());
    for (unsigned i = 0; i < MultipleDevices::COUNT; ++i)
      if (devices[i].GetConfig().IsAvailable())
        return true;
    return false;
  });
  open_all_devices.Install([]{
    if (backend_components != nullptr && backend_components->devices) {
      static PopupOperationEnvironment env;
      backend_components->devices->Open(env);
    }
  });
  close_all_devices.Install([]{
    if (backend_components != nullptr && backend_components->devices)
      backend_components->devices->Close();
  });

  get_flight_mode.Install([](const UIBlackboard &blackboard) {
    const DerivedInfo &calculated = blackboard.Calculated();
    FlightModeFlags flags;
    flags.circling = calculated.circling.circling;
    flags.final_glide = calculated.task_stats.flight_mode_final_glide;
    return flags;
  });

  InstallDialogHooks();
  InstallAudioHooks();

  InstallQuickMenu();
  InstallPageDialogs();

  /* the InfoBox clicks open the analysis dialog */
  InstallAnalysisDialog();
  InstallFlarmRangeDialogs();
  InstallReplayDialog();

  /* keys, menus, queued events and the progress text */
  InputEvents::InstallHooks();
}
