#pragma once

#include "Foundation/Util/Hook.hpp"

#include <string_view>

/*
 * Status messages: short pop-up texts over the map ("Polar received from
 * device", device errors, ...).  Every subsystem may add one; the shell
 * installs the hook that shows them in the main window.
 */

/**
 * Shows a status message with an optional data text (null for none).
 * The default only logs "text" or "text data", so that nothing is lost
 * before the main window exists (and in programs without one).  Callers
 * include device reader threads: the installed function must take calls
 * from any thread.
 */
extern Hook<void(const char *text, const char *data)> add_status_message;

/**
 * Calls #add_status_message; never fails towards the caller (an error of
 * the installed function is logged).  A null text is ignored.
 */
void
AddStatusMessage(const char *text, const char *data = nullptr) noexcept;

/**
 * Tells the pilot that a data file (a map, waypoint or airspace file, or
 * an entry of the map file) could not be read, whole or in part: one
 * status message "Error in file NAME", NAME without its folders, with
 * @p problem (the first bad line, or why the file failed) as its data.
 * The loaders log every error and go on with the rest; this is what the
 * pilot sees of it, once per file.
 */
void
AddFileErrorMessage(std::string_view name, std::string_view problem) noexcept;

/**
 * Plays a built-in sound resource by name ("IDR_WAV_..."), for the status
 * messages and the glide computer's monitors.  Must not block; callers
 * may be on any thread.  Default: nothing.  Installed by the shell's
 * InstallAudioHooks() (Shell/Audio/Install.hpp).
 */
inline Hook<void(const char *name)> play_resource{[](const char *) {}};
