#include "Panels.hpp"
#include "Base.hpp"
#include "InfoBoxes/InfoBoxesHooks.hpp"
#include "InfoBoxes/Panels/AccessPanels.hpp"
#include "Forms/Widget/Widget.hpp"
#include "Foundation/OS/Translation.hpp"

namespace {

template<InfoBoxHooks::ConfigPage page>
std::unique_ptr<Widget>
LoadConfigPage(unsigned id)
{
  return InfoBoxHooks::load_config_page(page, id);
}

} // namespace

namespace InfoBoxPanels {

using InfoBoxHooks::ConfigPage;

const InfoBoxPanel altitude[] = {
  {N_("Simulator"), CreateAltitudeSimulatorPanel},
  {N_("Info"), LoadConfigPage<ConfigPage::ALTITUDE_INFO>},
  {N_("Setup"), LoadConfigPage<ConfigPage::ALTITUDE_SETUP>},
  {nullptr, nullptr},
};

const InfoBoxPanel simulator[] = {
  {N_("Simulator"), CreateSpeedSimulatorPanel},
  {nullptr, nullptr},
};

const InfoBoxPanel atc_radial[] = {
  {N_("Reference"), LoadConfigPage<ConfigPage::ATC_REFERENCE>},
  {N_("Setup"), LoadConfigPage<ConfigPage::ATC_SETUP>},
  {nullptr, nullptr},
};

const InfoBoxPanel maccready[] = {
  {N_("Edit"), CreateMacCreadyEditPanel},
  {N_("Setup"), CreateMacCreadySetupPanel},
  {nullptr, nullptr},
};

const InfoBoxPanel active_frequency[] = {
  {N_("Edit"), LoadConfigPage<ConfigPage::ACTIVE_FREQUENCY_EDIT>},
  {nullptr, nullptr},
};

const InfoBoxPanel standby_frequency[] = {
  {N_("Edit"), LoadConfigPage<ConfigPage::STANDBY_FREQUENCY_EDIT>},
  {nullptr, nullptr},
};

const InfoBoxPanel custom_text[] = {
  {N_("Setup"), LoadConfigPage<ConfigPage::CUSTOM_TEXT>},
  {nullptr, nullptr},
};

} // namespace InfoBoxPanels
