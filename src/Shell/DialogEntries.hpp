#pragma once

#include "Foundation/Util/Hook.hpp"

#include <optional>
#include <string>

/*
 * The dialogs above the shell that its input events and menus open.
 * The dialogs' installer sets them.
 */

/** The configuration dialog ("Setup" "System", the menu's entry).
    Default: nothing. */
// Installed by the dialogs: their RunConfigurationDialog().
inline Hook<void()> run_configuration_dialog{[] {}};

/** The profile chooser of the start-up dialog's "Profile" field,
    starting on @p select: the chosen path, or nothing (cancelled).
    Default: nothing; the field then opens its own file list. */
// Installed by the dialogs: their SelectProfileDialog().
inline Hook<std::optional<std::string>(const char *select)> select_profile_dialog{
  [](const char *) { return std::optional<std::string>{}; }};
