#pragma once

#include "Foundation/Util/Hook.hpp"

/*
 * The small part of the input events that the main window needs until
 * the input-event subsystem takes it over: the flavour of the shown
 * full-screen page and the menu.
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
// Not installed yet: the input events will install it.
inline Hook<void()> show_menu{[] {}};

/** Runs the key's event; true when one was bound.  Default: none. */
// Not installed yet: the input events will install it.
inline Hook<bool(unsigned key_code)> process_key{[](unsigned) { return false; }};

} // namespace InputEvents
