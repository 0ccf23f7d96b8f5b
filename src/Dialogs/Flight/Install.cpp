#include "Install.hpp"
#include "FlightSetupDialog.hpp"
#include "StatusDialog.hpp"
#include "SwitchesDialog.hpp"
#include "WindSettingsDialog.hpp"
#include "Shell/Input/EventSeams.hpp"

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

} // namespace

void
InstallFlightDialogs() noexcept
{
  InputEvents::InstallEventSeam("Setup Basic", [](std::string_view) {
    dlgBasicSettingsShowModal();
  });
  InputEvents::InstallEventSeam("Setup Wind", [](std::string_view) {
    ShowWindSettingsDialog();
  });
  InputEvents::InstallEventSeam("Setup Switches", [](std::string_view) {
    dlgSwitchesShowModal();
  });
  InputEvents::InstallEventSeam("Status", [](std::string_view argument) {
    dlgStatusShowModal(StatusPage(argument));
  });
}
