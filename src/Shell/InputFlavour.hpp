#pragma once

#include "Foundation/Util/Hook.hpp"

/*
 * The part of the input events that the main window and the lower
 * libraries reach: the flavour of the shown full-screen page (it selects
 * the overlay mode, see Input/InputEvents.hpp), the menu and the keys.
 */
namespace InputEvents {

/** "Traffic", "TA", "Horizon", "Vario" or null. */
void
SetFlavour(const char *flavour) noexcept;

[[gnu::pure]] bool
IsFlavour(const char *flavour) noexcept;

[[gnu::pure]] const char *
GetFlavour() noexcept;

/** Shows the menu (input mode "Menu").  Default: nothing. */
// Installed by the input events.
inline Hook<void()> show_menu{[] {}};

/** Runs the key's event; true when one was bound.  Default: none. */
// Installed by the input events.
inline Hook<bool(unsigned key_code)> process_key{[](unsigned) { return false; }};

} // namespace InputEvents
