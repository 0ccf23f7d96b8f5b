#include "InstallHooks.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Forms/FormsInstall.hpp"
#include "Forms/UIGlobals.hpp"
#include "Shell/CommandLine.hpp"
#include "Shell/Components.hpp"
#include "Shell/ExitAction.hpp"
#include "Shell/Input/GestureSwipeRecognizer.hpp"
#include "Shell/MainWindow.hpp"
#include "Look/Look.hpp"

void
ShellHooks::InstallFormsHooks() noexcept
{
  /* dialogs and message boxes open over the main window */
  get_main_window.Install([]() -> UI::SingleWindow * { return GetMainWindow(); });

  get_input_mode.Install([]() -> unsigned {
    return GetCommandLineOptions().touch_mode;
  });
  get_dialog_settings.Install([]() -> const DialogSettings & {
    return GetUISettings().dialog;
  });
  ::InstallFormsHooks();

  confirm_restart.Install([](const char *text) { return ConfirmRestart(text); });
  announce_restart.Install([](const char *text) { AnnounceRestart(text); });

  /* dialogs take the main window's looks once it has them */
  get_dialog_look.Install([]() -> const DialogLook & {
    if (auto *w = GetMainWindow(); w != nullptr && w->GetLook() != nullptr)
      return w->GetLook()->dialog;
    return GetDefaultDialogLook();
  });
  get_icon_look.Install([]() -> const IconLook & {
    if (auto *w = GetMainWindow(); w != nullptr && w->GetLook() != nullptr)
      return w->GetLook()->icon;
    return GetDefaultIconLook();
  });

  make_swipe_recognizer.Install([]() -> std::unique_ptr<SwipeRecognizer> {
    return std::make_unique<GestureSwipeRecognizer>();
  });
}
