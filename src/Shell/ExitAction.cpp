#include "ExitAction.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/Translation.hpp"
#include "Foundation/Util/TruncateString.hpp"
#include "FlightData/Profile/SystemSettings.hpp"
#include "Toolkit/Window/EventQueue.hpp"

#include <atomic>

static std::atomic<ExitAction> exit_action{ExitAction::NONE};
static std::atomic_bool force_close{false};

void
SetExitAction(ExitAction action) noexcept
{
  exit_action = action;
}

ExitAction
GetExitAction() noexcept
{
  return exit_action;
}

const char *
GetExitProgressText(ExitAction action) noexcept
{
  switch (action) {
  case ExitAction::RESTART:
    return N_("Restarting, please wait...");
  case ExitAction::REBOOT:
    return N_("Rebooting, please wait...");
  case ExitAction::POWEROFF:
    return N_("Switching off, please wait...");
  case ExitAction::NONE:
  case ExitAction::QUIT:
    break;
  }
  return N_("Shutdown, please wait...");
}

void
ShowExitProgress(ExitAction action) noexcept
{
  show_progress_text(TranslateText(GetExitProgressText(action)));
}


void
SignalShutdown(bool force) noexcept
{
  force_close = force;
  if (force) {
    if (auto *queue = EventQueue::GetInstance())
      queue->Quit();
  } else {
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
  }
}

bool
IsForceClose() noexcept
{
  return force_close;
}

bool
ConfirmQuit()
{
  if (force_close)
    return true;

  if (!GetSystemSettings().zeplor_behaviour) {
    /* no exit dialog yet: quitting is what the user asked for */
    if (!show_exit_dialog.IsInstalled())
      return true;
    const auto action = show_exit_dialog();
    if (!action)
      return false;
    SetExitAction(*action);
    return true;
  }

  if (!show_message_box.IsInstalled())
    return true;
  return show_message_box(TranslateText("Quit program?"), "Zeplor",
                          MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::string
FormatTwoLines(const char *first, const char *second)
{
  std::string text = first != nullptr ? first : "";
  text += '\n';
  text += second;
  char buffer[256];
  CopyTruncateString(buffer, sizeof(buffer), text);
  return buffer;
}

bool
ConfirmRestart(const char *text)
{
  const std::string message =
    FormatTwoLines(text, TranslateText("Restart now?"));
  if (show_message_box(message.c_str(), "Zeplor",
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
    return false;

  SetExitAction(ExitAction::RESTART);
  ShowExitProgress(ExitAction::RESTART);
  SignalShutdown(true);
  return true;
}

void
AnnounceRestart(const char *text)
{
  const std::string message =
    FormatTwoLines(text, TranslateText("The program restarts now."));
  show_message_box(message.c_str(), "Zeplor", MB_OK);
  SetExitAction(ExitAction::RESTART);
  ShowExitProgress(ExitAction::RESTART);
  SignalShutdown(true);
}

bool
ConsumeRestartRequest() noexcept
{
  ExitAction expected = ExitAction::RESTART;
  return exit_action.compare_exchange_strong(expected, ExitAction::NONE);
}

int
ResetExitAction(int code) noexcept
{
  exit_action = ExitAction::NONE;
  return code;
}

void
ResetPassFlags() noexcept
{
  force_close = false;
}
