#include "Install.hpp"
#include "TeamCodeDialog.hpp"
#include "TrafficListDialog.hpp"
#include "TrafficWidget.hpp"
#include "Shell/MainWindow.hpp"
#include "InfoBoxes/Content/Dialogs.hpp"
#include "Shell/Input/EventSeams.hpp"

#include <string_view>

namespace {

/* the team InfoBoxes' click */
class TrafficSettingsDialogs final : public InfoBoxDialogs::SettingsDialogs {
public:
  void ShowTeamCode() override {
    ShowTeamCodeDialog();
  }
};

} // namespace

void
InstallTrafficDialogs() noexcept
{
  static TrafficSettingsDialogs settings_dialogs;
  InfoBoxDialogs::SetSettingsDialogs(&settings_dialogs);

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
