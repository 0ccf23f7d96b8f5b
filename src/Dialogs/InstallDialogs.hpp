#pragma once

/**
 * Installs every hook the dialogs fill in lower libraries: the
 * configuration dialog behind the shell's entry, and the "zeplor://"
 * links of the rich-text windows.  Called once before the program runs.
 */
void
InstallDialogs() noexcept;
