#pragma once

/*
 * The program's hooks, one installer per library that declares them,
 * each in its own file.  InstallProgramHooks() (Shell/Main.hpp) calls
 * them once, lowest library first, before any other thread starts: a
 * hook is never installed while another thread may call it.  Each
 * installed function finds its object when called, so one install
 * serves every pass of the restart loop.
 */
namespace ShellHooks {

/** The time-zone rules and the status-message target. */
void
InstallFoundationHooks() noexcept;

/** The HTTP client's user agent. */
void
InstallNetClientHooks() noexcept;

/** The logo's version text. */
void
InstallToolkitHooks() noexcept;

/** The settings actions, the active waypoint and the simulator flag. */
void
InstallFlightDataBlackboardHooks() noexcept;

/** The merge thread's suspend and resume around a change of the FLARM
    databases. */
void
InstallDeviceHooks() noexcept;

/** The main window under the dialogs, its looks and the dialog
    settings; then the library's own (::InstallFormsHooks()). */
void
InstallFormsHooks() noexcept;

/** The pauses around changes of the databases. */
void
InstallGeodataHooks() noexcept;

/** The worker threads' notifications of the UI thread. */
void
InstallGlideComputerHooks() noexcept;

/** The InfoBoxes' settings, records, map and dialogs. */
void
InstallInfoBoxesHooks() noexcept;

/** The map's records, its input and the settings it changes. */
void
InstallMovingMapHooks() noexcept;

/** The download bar, backup and restore. */
void
InstallStorageHooks() noexcept;

/** The shell's own seams, then its parts that install hooks of several
    libraries (dialogs, sound, menus, input events). */
void
InstallShellHooks() noexcept;

} // namespace ShellHooks
