#pragma once

#include "Foundation/Util/Hook.hpp"

#include <string_view>
#include <utility>

/*
 * What the gauges ask of the shell: the input events, the menu and the
 * pages live above this library.
 */
namespace GaugeHooks {

/** Runs the input event @p name with @p argument; false when there is
    none.  Default: nothing runs. */
// Installed by the shell's start-up.
inline Hook<bool(const char *name, const char *argument)> run_event{
  [](const char *, const char *) { return false; }};

/** Runs the event bound to a recognised gesture; false when none ran.
    Default: none. */
// Installed by the shell's start-up.
inline Hook<bool(std::string_view gesture)> process_gesture{
  [](std::string_view) { return false; }};

/** Runs the key's event; false when none is bound.  Default: none. */
// Installed by the shell's start-up.
inline Hook<bool(unsigned key_code)> process_key{
  [](unsigned) { return false; }};

/** Shows the menu.  Default: nothing. */
// Installed by the shell's start-up.
inline Hook<void()> show_menu{[] {}};

/** Whether a temporary page is shown; @p main >= 0: one whose main
    area is that page kind (2 the thermal assistant).  Default: no. */
// Installed by the shell's start-up.
inline Hook<bool(int main)> is_temporary_page{[](int) { return false; }};

/** Ends the temporary page.  Default: nothing. */
// Installed by the shell's start-up.
inline Hook<void()> leave_temporary_page{[] {}};

/** Sets the radar zoom level (UI setting "FlarmRadarZoom", in memory)
    and shows the FLARM radar page.  Default: nothing. */
// Installed by the shell's start-up.
inline Hook<void(unsigned zoom_level)> show_traffic_page{[](unsigned) {}};

/** Opens the vario display settings.  Default: nothing. */
// Installed by the shell's start-up.
inline Hook<void()> show_vario_display_dialog{[] {}};

/** The manual vario sound mode is speed to fly.  Default: no. */
// Installed by the shell's start-up.
inline Hook<bool()> is_manual_stf_sound{[] { return false; }};

} // namespace GaugeHooks
