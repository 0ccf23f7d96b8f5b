#include "InstallDialogs.hpp"
#include "Config/ConfigurationDialog.hpp"
#include "Config/InternalLinks.hpp"
#include "Airspace/Install.hpp"
#include "Waypoint/Install.hpp"
#include "Device/Install.hpp"
#include "Traffic/Install.hpp"
#include "Traffic/TeamCodeDialog.hpp"
#include "Flight/FlightSetupDialog.hpp"
#include "Flight/StatusDialog.hpp"
#include "Flight/WindSettingsDialog.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "Flight/Install.hpp"
#include "Plane/Install.hpp"
#include "Task/TaskManagerDialog.hpp"
#include "System/Install.hpp"
#include "Config/LookConfigPanels.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Logbook/LogbookDialog.hpp"
#include "Map/MapItemListDialog.hpp"
#include "Config/ConfigChanges.hpp"
#include "Storage/Repository/RepositoryGlue.hpp"
#include "Map/MapDisplayDialog.hpp"
#include "WeGlide/Install.hpp"
#include "Tracking/Install.hpp"
#include "Dialogs/Storage/Install.hpp"
#include "Storage/StorageHooks.hpp"
#include "Dialogs/NOTAM/NOTAMMessageListener.hpp"
#include "Airspace/NOTAMDialogs.hpp"
#include "Dialogs/NOTAM/NOTAMConfigPanel.hpp"

#include "Shell/DialogEntries.hpp"
#include "Forms/Markdown/Links.hpp"
#include "Shell/PageConfig/PageListWidget.hpp"
#include "Weather/Selection.hpp"
#include "Weather/Rasp/RaspMap.hpp"
#include "Weather/Rasp/RaspStore.hpp"

namespace {

/* one object for the InfoBox clicks that open the settings dialogs */
class InfoBoxSettingsDialogs final : public InfoBoxDialogs::SettingsDialogs {
public:
  void ShowWindSettings() override {
    ShowWindSettingsDialog();
  }

  void ShowStatus(unsigned page) override {
    dlgStatusShowModal(int(page));
  }

  void ShowFlightSetup() override {
    dlgBasicSettingsShowModal();
  }

  void ShowTeamCode() override {
    ShowTeamCodeDialog();
  }
};

} // namespace

void
InstallDialogs() noexcept
{
  static InfoBoxSettingsDialogs settings_dialogs;
  InfoBoxDialogs::SetSettingsDialogs(&settings_dialogs);

  run_configuration_dialog.Install(RunConfigurationDialog);
  InstallConfigurationDialogHooks();
  handle_internal_link.Install(HandleInternalLink);
  InstallAirspaceDialogs();
  /* after the airspace dialogs: its InfoBox dialogs include theirs */
  InstallWaypointDialogs();
  InstallDeviceDialogs();
  InstallTrafficDialogs();
  InstallFlightDialogs();
  InstallPlaneAndProfileDialogs();
  InstallTaskManagerDialogs();
  InstallSystemDialogs();
  /* the vario display page and its input event */
  InputEvents::InstallEventSeam("Setup VarioDisplay", [](std::string_view) {
    ShowVarioDisplayDialog();
  });
  InstallLogbookDialogs();
  InstallMapItemDialogs();
  update_user_repositories.Install([]{ UpdateRepository(false, true); });
  InstallMapDisplayDialog();
  InstallWeGlideDialogs();
  InstallTrackingDialogs();
  InstallStorageDialogs();
  profile_files_changed.Install(RaiseFileChangeFlags);

  /* the RASP page: a new file reloads the store, "Pages setup" */
  reload_rasp.Install([] { SetMapOverlay(LoadRaspStore(false)); });
  WeatherMapOverlay::mark_rasp_changed.Install([] {
    GetConfigChanges().rasp = true;
  });
  WeatherMapOverlay::open_pages_setup.Install([] {
    OpenConfigurationPage(CreatePagesConfigPanel);
  });
  InstallNOTAMMessages();
  InstallNOTAMDialogs();
  show_notam_list_dialog.Install([] { ShowNOTAMListDialog(); });
}
