#include "Install.hpp"
#include "PlaneDialogs.hpp"
#include "Dialogs/Profile/ProfileDialogs.hpp"
#include "Shell/DialogEntries.hpp"
#include "Shell/Input/EventSeams.hpp"
#include "Foundation/OS/Path.hpp"

#include <string_view>

void
InstallPlaneAndProfileDialogs() noexcept
{
  InputEvents::InstallEventSeam("Setup Plane", [](std::string_view) {
    ShowPlaneListDialog();
  });
  InputEvents::InstallEventSeam("Setup Profile", [](std::string_view) {
    RunProfileManager();
  });
  select_profile_dialog.Install([](const char *select) {
    return SelectProfileDialog(Path{select != nullptr && *select != 0 ? select : nullptr});
  });
}
