#pragma once

#include "Foundation/Util/Hook.hpp"

#include <cstdint>
#include <optional>
#include <string>

/** What the program does after its window has closed. */
enum class ExitAction : std::uint8_t {
  NONE = 0,
  QUIT = 1,
  RESTART = 2,
  REBOOT = 3,
  POWEROFF = 4,
};

/** The actions this platform supports: quit and restart. */
constexpr bool
IsQuitOrRestartAction(ExitAction action) noexcept
{
  return action == ExitAction::QUIT || action == ExitAction::RESTART;
}

void
SetExitAction(ExitAction action) noexcept;

[[gnu::pure]] ExitAction
GetExitAction() noexcept;

/** The progress text of an action (untranslated). */
[[gnu::const]] const char *
GetExitProgressText(ExitAction action) noexcept;

/** Shows the action's progress text in the main window's progress box. */
void
ShowExitProgress(ExitAction action) noexcept;

/**
 * Stores @p force; with it the main loop quits at once, without it the
 * main window is asked to close (which runs ConfirmQuit()).  UI thread.
 */
void
SignalShutdown(bool force) noexcept;

/** Whether a forced shutdown was signalled during this pass. */
[[gnu::pure]] bool
IsForceClose() noexcept;

/** Whether the window may close (called by MainWindow::OnClose). */
bool
ConfirmQuit();

/**
 * Whether a restart was requested after a change that needs one; on Yes
 * the shutdown starts.
 */
bool
ConfirmRestart(const char *text);

/** Tells the user that the program restarts (or quits) now, and does it. */
void
AnnounceRestart(const char *text);

/** Restart requested: clears it and answers true.  A termination
    signal outranks it: the restart loop asks IsTerminationRequested()
    (OS/Signals.hpp) after this. */
bool
ConsumeRestartRequest() noexcept;

/** Clears the action; returns @p code. */
int
ResetExitAction(int code) noexcept;

/** Resets the per-pass flags (force close) between restart passes. */
void
ResetPassFlags() noexcept;

/**
 * The exit dialog: the chosen action, or nothing when the user stayed.
 * Default: not installed, so ConfirmQuit() confirms.  Installed by
 * InstallSystemDialogs() (Dialogs/System/Install.hpp).
 */
inline Hook<std::optional<ExitAction>()> show_exit_dialog{
  []() -> std::optional<ExitAction> { return ExitAction::QUIT; }};

/** The main window's progress text. */
// Installed by the input events: their ShowProgressText().
inline Hook<void(const char *text)> show_progress_text{[](const char *) {}};

/** "%s\n%s" cut to 255 bytes at a character boundary. */
std::string
FormatTwoLines(const char *first, const char *second);
