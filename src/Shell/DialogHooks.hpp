#pragma once

/**
 * Installs what the information and progress dialogs need of the
 * program: the device jobs' progress dialog, the radio behind "vhf:"
 * links and the program's version.
 */
void
InstallDialogHooks() noexcept;
