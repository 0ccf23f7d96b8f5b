#include "Install.hpp"
#include "ExitDialog.hpp"
#include "LockBox.hpp"
#include "Shell/ExitAction.hpp"
#include "Shell/Input/EventSeams.hpp"

#include <optional>
#include <string_view>

void
InstallSystemDialogs() noexcept
{
  /* the main window's close request: no action preselected */
  show_exit_dialog.Install([]() -> std::optional<ExitAction> {
    if (!ShowExitDialog(ExitAction::NONE))
      return std::nullopt;
    return GetExitAction();
  });

  InputEvents::InstallEventSeam("Exit", [](std::string_view argument) {
    if (ShowExitDialog(ParseExitArgument(argument)))
      SignalShutdown(true);
  });

  InputEvents::InstallEventSeam("LockScreen", [](std::string_view) {
    ShowLockBox();
  });
}
