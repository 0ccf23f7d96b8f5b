#include "UIGlobals.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Toolkit/Look/DialogLook.hpp"
#include "Toolkit/Look/IconLook.hpp"
#include "FlightData/Settings/UISettings.hpp"

#include <string>

const DialogLook &
GetDefaultDialogLook()
{
  static DialogLook *look = [] {
    /* never freed: dialogs may still refer to it at exit */
    auto *l = new DialogLook();
    l->Initialise(false);
    return l;
  }();
  return *look;
}

const IconLook &
GetDefaultIconLook() noexcept
{
  static const IconLook look{};
  return look;
}

const DialogSettings &
GetDefaultDialogSettings() noexcept
{
  static const DialogSettings settings = [] {
    DialogSettings s;
    s.SetDefaults();
    return s;
  }();
  return settings;
}

bool
ConfirmRestartNotInstalled(const char *text)
{
  std::string message = text != nullptr ? text : "";
  message += '\n';
  message += TranslateText("The change takes effect on the next start.");
  show_message_box(message.c_str(), "Zeplor", MB_OK | MB_ICONINFORMATION);
  return false;
}

void
AnnounceRestartNotInstalled(const char *text)
{
  std::string message = text != nullptr ? text : "";
  message += '\n';
  message += TranslateText("The program quits now, please start it again.");
  show_message_box(message.c_str(), "Zeplor", MB_OK | MB_ICONINFORMATION);
}
