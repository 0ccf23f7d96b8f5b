#include "ReplayDialogGlue.hpp"
#include "Components.hpp"
#include "MainWindow.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Input/EventSeams.hpp"
#include "RecordingReplay/ReplayDialog.hpp"

bool
ShowProgramReplayDialog() noexcept
{
  if (backend_components == nullptr || !backend_components->replay)
    return false;

  const NMEAInfo &basic = GetUIBlackboard().Basic();
  if (basic.location_available && !basic.gps.replay && !basic.gps.simulator)
    return false;

  auto &b = *backend_components;
  try {
    ShowReplayDialog(*b.replay, {b.merge_thread.get(),
                                 b.calculation_thread.get()},
                     GetDeviceConfigs()[0]);
  } catch (...) {
    LogError(std::current_exception());
    return false;
  }
  return true;
}

void
InstallReplayDialog() noexcept
{
  InputEvents::InstallEventSeam("Setup Replay", [](std::string_view) {
    ShowProgramReplayDialog();
  });
}
