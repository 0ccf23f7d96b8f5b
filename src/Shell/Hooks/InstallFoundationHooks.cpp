#include "InstallHooks.hpp"
#include "Foundation/Time/TimeZone.hpp"
#include "Shell/PopupMessage.hpp"

void
ShellHooks::InstallFoundationHooks() noexcept
{
  /* local time from a named zone works without the dialogs */
  InstallTimeZoneRules();

  /* before any other thread: status messages go to the pop-up while
     one exists, else to the log */
  StatusMessageTarget::InstallHook();
}
