#pragma once

#include "Foundation/Util/Hook.hpp"

/*
 * The dialogs above the shell that its input events and menus open.
 * The dialogs' installer sets them.
 */

/** The configuration dialog ("Setup" "System", the menu's entry).
    Default: nothing. */
// Installed by the dialogs: their RunConfigurationDialog().
inline Hook<void()> run_configuration_dialog{[] {}};
