#include "Install.hpp"
#include "TeamCodeDialog.hpp"
#include "TrafficListDialog.hpp"
#include "TrafficWidget.hpp"
#include "Shell/MainWindow.hpp"
#include "Shell/Input/EventSeams.hpp"

#include <string_view>

void
InstallTrafficDialogs() noexcept
{
  InputEvents::InstallEventSeam("FlarmDetails", [](std::string_view) {
    ShowTrafficListDialog();
  });
  create_traffic_page.Install(CreateTrafficWidget);
  InputEvents::InstallEventSeam("Traffic", [](std::string_view argument) {
    TrafficPageCommand(argument);
  });
  InputEvents::InstallEventSeam("Setup Teamcode", [](std::string_view) {
    ShowTeamCodeDialog();
  });
}
