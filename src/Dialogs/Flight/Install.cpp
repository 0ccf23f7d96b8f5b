#include "Install.hpp"
#include "AlternatesListDialog.hpp"
#include "AltitudePanels.hpp"
#include "FlightSetupDialog.hpp"
#include "FrequencyCardDialog.hpp"
#include "StatusDialog.hpp"
#include "SwitchesDialog.hpp"
#include "WindSettingsDialog.hpp"
#include "Dialogs/Config/ItemConfigPanels.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "MovingMap/GlueMapWindow.hpp"
#include "Shell/Components.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"

#include <string_view>

namespace {

int
StatusPage(std::string_view argument) noexcept
{
  if (argument == "aircraft")
    return 0;
  if (argument == "system")
    return 1;
  if (argument == "task")
    return 2;
  return -1;
}

std::unique_ptr<Widget>
LoadConfigPage(InfoBoxHooks::ConfigPage page, unsigned id)
{
  using InfoBoxHooks::ConfigPage;
  switch (page) {
  case ConfigPage::ALTITUDE_INFO: return CreateAltitudeInfoPanel();
  case ConfigPage::ALTITUDE_SETUP: return CreateAltitudeSetupPanel();
  case ConfigPage::ATC_REFERENCE: return CreateATCReferencePanel();
  case ConfigPage::ATC_SETUP: return CreateATCSetupPanel();
  case ConfigPage::ACTIVE_FREQUENCY_EDIT: return CreateRadioOffsetButtons(true);
  case ConfigPage::STANDBY_FREQUENCY_EDIT:
    return CreateRadioOffsetButtons(false);
  case ConfigPage::CUSTOM_TEXT: return CreateCustomTextEditPanel(id);
  }
  return nullptr;
}

} // namespace

void
InstallFlightDialogs() noexcept
{
  InfoBoxHooks::load_config_page.Install(LoadConfigPage);
  /* a tap on the final glide bar */
  map_show_basic_setup.Install(dlgBasicSettingsShowModal);
  InputEvents::InstallEventSeam("Setup Basic", [](std::string_view) {
    dlgBasicSettingsShowModal();
  });
  InputEvents::InstallEventSeam("Setup Wind", [](std::string_view) {
    ShowWindSettingsDialog();
  });
  InputEvents::InstallEventSeam("Setup Switches", [](std::string_view) {
    dlgSwitchesShowModal();
  });
  InputEvents::InstallEventSeam("Setup Alternates", [](std::string_view) {
    ShowAlternatesListDialog(data_components != nullptr
                             ? data_components->waypoints.get() : nullptr, 0);
  });
  InputEvents::InstallEventSeam("Setup FrequencyCard", [](std::string_view) {
    ShowFrequencyListDialog();
  });
  InputEvents::InstallEventSeam("FrequencyCard", [](std::string_view) {
    ShowFrequencyListDialog();
  });
  InputEvents::InstallEventSeam("Status", [](std::string_view argument) {
    dlgStatusShowModal(StatusPage(argument));
  });
}
