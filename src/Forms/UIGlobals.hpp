#pragma once

#include "Foundation/Util/Hook.hpp"

namespace UI { class SingleWindow; }
struct DialogLook;
struct IconLook;
struct DialogSettings;

/*
 * What the dialogs need of the application shell.  The shell installs
 * the real functions at start-up; until then the defaults below apply.
 */

/** The main window, the parent of message boxes and of dialogs built
    without an explicit parent.  Default: none (null). */
inline Hook<UI::SingleWindow *()> get_main_window{
  []() -> UI::SingleWindow * { return nullptr; }};

/** The main window's dialog look.  Default: a light look of our own,
    built at its first use (throws when a font cannot be loaded). */
const DialogLook &
GetDefaultDialogLook();

inline Hook<const DialogLook &()> get_dialog_look{
  []() -> const DialogLook & { return GetDefaultDialogLook(); }};

/** The main window's icon look (tab icons).  Default: an empty look
    (icons without an image draw nothing). */
const IconLook &
GetDefaultIconLook() noexcept;

inline Hook<const IconLook &()> get_icon_look{
  []() -> const IconLook & { return GetDefaultIconLook(); }};

/** The input mode of the command line: 0 automatic, 1 touch screen,
    2 no touch screen.  Default: 0. */
inline Hook<unsigned()> get_input_mode{[] { return 0u; }};

/** The dialog settings (expert mode hides or shows expert rows).
    Default: the settings' defaults (not expert). */
const DialogSettings &
GetDefaultDialogSettings() noexcept;

inline Hook<const DialogSettings &()> get_dialog_settings{
  []() -> const DialogSettings & { return GetDefaultDialogSettings(); }};

/**
 * Tells that a change was saved and offers "Restart now?" when the
 * program can restart itself.  The shell installs its ConfirmRestart().
 * Default: the text and "The change takes effect on the next start." in
 * a message box; false (no restart).
 */
bool
ConfirmRestartNotInstalled(const char *text);

inline Hook<bool(const char *text)> confirm_restart{ConfirmRestartNotInstalled};

/**
 * Tells that the program restarts now (or quits, to be started again)
 * and ends the run.  The shell installs its AnnounceRestart().  Default:
 * the text and "The program quits now, please start it again." in a
 * message box; the run goes on.
 */
void
AnnounceRestartNotInstalled(const char *text);

inline Hook<void(const char *text)> announce_restart{AnnounceRestartNotInstalled};

namespace UIGlobals {

inline UI::SingleWindow *
GetMainWindow()
{
  return get_main_window();
}

inline const DialogLook &
GetDialogLook()
{
  return get_dialog_look();
}

inline const DialogSettings &
GetDialogSettings()
{
  return get_dialog_settings();
}

/** Whether the touch-screen input mode (1) is on. */
inline bool
IsTouchInputMode()
{
  return get_input_mode() == 1;
}

} // namespace UIGlobals

/** The icon look of the main window. */
inline const IconLook &
GetIconLook()
{
  return get_icon_look();
}
