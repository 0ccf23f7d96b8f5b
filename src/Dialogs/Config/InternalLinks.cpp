#include "InternalLinks.hpp"
#include "ConfigurationDialog.hpp"
#include "Pages.hpp"
#include "GlideComputerConfigPanels.hpp"
#include "LookConfigPanels.hpp"
#include "Dialogs/Tracking/TrackingConfigPanels.hpp"
#include "MapDisplayConfigPanels.hpp"
#include "Dialogs/Device/DeviceListDialog.hpp"
#include "Device/Manager/MultipleDevices.hpp"
#include "Dialogs/Flight/FlightSetupDialog.hpp"
#include "Dialogs/Flight/StatusDialog.hpp"
#include "Dialogs/Flight/WindSettingsDialog.hpp"
#include "Dialogs/Plane/PlaneDialogs.hpp"
#include "Dialogs/Task/TaskManagerDialog.hpp"
#include "Dialogs/System/TimeConfigPanel.hpp"
#include "Dialogs/System/NetworkConfigPanel.hpp"
#include "Dialogs/System/SiteConfigPanel.hpp"
#include "Dialogs/WeGlide/WeGlideConfigPanel.hpp"

#include "Shell/Components.hpp"
#include "Storage/BackupManagerDialog.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "FlightData/DerivedInfo.hpp"
#include "Gauges/Charts/AnalysisPages.hpp"
#include "GlideComputer/GlideComputer.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "FlightDataBlackboard/UIBlackboard.hpp"
#include "FlightData/MoreData.hpp"
#include "FlightData/NMEAInfo.hpp"
#include "Forms/Info/ChecklistDialog.hpp"
#include "Forms/Info/CreditsDialog.hpp"
#include "Forms/Info/GestureHelpDialog.hpp"
#include "Forms/UIGlobals.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

#include <cstring>
#include <string_view>

static constexpr ConfigPageLink config_links[] = {
  {"config/site-files", N_("Site Files"), CreateSiteConfigPanel},
  {"config/system", N_("System"), CreateSystemConfigPanel},
  {"config/logger", N_("Logger"), CreateLoggerConfigPage},
  {"config/time", N_("Time"), CreateTimeConfigPanel},
  {"config/network", N_("Network"), CreateNetworkConfigPanel},
  {"config/wind", N_("Wind"), CreateWindConfigPanel},
  {"config/infoboxes", N_("InfoBox Sets"), CreateInfoBoxesConfigPanel},
  {"config/weglide", "WeGlide", CreateWeGlideConfigPanel},
  {"config/safety", N_("Safety Factors"), CreateSafetyFactorsConfigPanel},
  {"config/tracking", "SkyLines", CreateSkyLinesConfigPanel},
  {"config/skylines", "SkyLines", CreateSkyLinesConfigPanel},
  {"config/livetrack24", "LiveTrack24", CreateLiveTrack24ConfigPanel},
  {"config/cloud", "Zeplor Cloud", CreateCloudConfigPanel},
  {"config/terrain", N_("Terrain Display"), CreateTerrainDisplayConfigPanel},
};

static void
ShowStatus()
{
  dlgStatusShowModal(-1);
}

static void
ShowCredits()
{
  if (auto *parent = UIGlobals::GetMainWindow())
    dlgCreditsShowModal(*parent);
}

/* the task manager on the flown task */
static void
OpenTaskManager()
{
  ShowTaskManagerDialog();
}

static constexpr DialogLink dialog_links[] = {
  {"dialog/checklist", dlgChecklistShowModal},
  {"dialog/flight", dlgBasicSettingsShowModal},
  {"dialog/wind", ShowWindSettingsDialog},
  {"dialog/task", OpenTaskManager},
  {"dialog/gestures", dlgGestureHelpShowModal},
};

std::span<const ConfigPageLink>
GetConfigPageLinks() noexcept
{
  return config_links;
}

std::span<const DialogLink>
GetDialogLinks() noexcept
{
  return dialog_links;
}

bool
AircraftMoving(const NMEAInfo &basic, const DerivedInfo &calculated) noexcept
{
  /* above the speed at which a GPS track means something */
  return calculated.flight.flying ||
    (basic.ground_speed_available && basic.ground_speed > 2);
}

/** The analysis dialog on the page last shown, once there is something
    to analyse. */
static void
OpenAnalysis()
{
  if (backend_components == nullptr ||
      backend_components->glide_computer == nullptr ||
      data_components == nullptr || data_components->airspaces == nullptr)
    return;

  InfoBoxDialogs::GetAnalysisDialog().ShowPage(ANALYSIS_PAGE_COUNT);
}

/** The replay dialog, but not while the aircraft moves: a replay would
    mix with the real flight. */
static void
OpenReplay()
{
  if (backend_components == nullptr || backend_components->replay == nullptr)
    return;

  const auto &ui = GetUIBlackboard();
  if (AircraftMoving(ui.Basic(), ui.Calculated()))
    return;

  InputEvents::RunEventSeam("Setup", "Replay");
}

void
PlayTrafficAlarmTest(const NMEAInfo &basic)
{
  if (basic.flarm.status.CurrentAlarm())
    return;

  /* an urgent alarm straight ahead, from above */
  play_resource("IDR_WAV_TRAFFIC_URGENT");
  play_resource("IDR_WAV_OCLOCK_12");
  play_resource("IDR_WAV_ABOVE");
}

bool
HandleInternalLink(const char *link)
{
  static constexpr std::string_view prefix = "zeplor://";
  const std::string_view text{link};
  if (!text.starts_with(prefix))
    return false;

  const std::string_view name = text.substr(prefix.size());

  for (const auto &l : config_links)
    if (name == l.link) {
      ShowConfigPanelDialog(TranslateText(l.title), l.factory);
      return true;
    }

  for (const auto &l : dialog_links)
    if (name == l.link) {
      l.action();
      return true;
    }

  if (name == "config/devices") {
    if (backend_components != nullptr)
      ShowDeviceList(backend_components->devices.get());
    return true;
  }

  if (name == "config/planes") {
    ShowPlaneListDialog();
    return true;
  }

  if (name == "dialog/analysis") {
    OpenAnalysis();
    return true;
  }

  if (name == "dialog/status") {
    ShowStatus();
    return true;
  }

  if (name == "dialog/credits") {
    ShowCredits();
    return true;
  }

  if (name == "sound/test") {
    PlayTrafficAlarmTest(GetUIBlackboard().Basic());
    return true;
  }

  if (name == "dialog/replay") {
    OpenReplay();
    return true;
  }

  if (name == "dialog/backup") {
    ShowBackupDialog();
    return true;
  }

  return false;
}
