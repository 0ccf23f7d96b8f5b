#pragma once

#include "Foundation/Util/Hook.hpp"

#include <string_view>

/*
 * What the shell needs of the user scripts, which live above it.  The
 * Lua layer installs these from InstallLua(); without it no script runs
 * and no event reaches one.  UI thread only.
 */
namespace LuaHooks {

/** Runs a script file; true when it stays as a background script.
    Throws on failure.  Default: nothing runs (false). */
inline Hook<bool(const char *path)> start_file{
  [](const char *) { return false; }};

/** Ends every background script (shutdown).  Default: nothing. */
inline Hook<void()> stop_all_background{[] {}};

/** The scripts' handlers of a key; true when one ran.  Default: false. */
inline Hook<bool(unsigned key_code)> fire_key{
  [](unsigned) { return false; }};

/** The scripts' handlers of a gesture; true (consumed) when one ran.
    Default: false. */
inline Hook<bool(std::string_view gesture)> fire_gesture{
  [](std::string_view) { return false; }};

/** Whether a script handles this gesture.  Default: false. */
inline Hook<bool(std::string_view gesture)> has_gesture_handler{
  [](std::string_view) { return false; }};

/** The scripts' handlers of a glide-computer event (0..27) or an NMEA
    event (its number + 28); true when one ran.  Default: false. */
inline Hook<bool(unsigned id)> fire_event{[](unsigned) { return false; }};

} // namespace LuaHooks
