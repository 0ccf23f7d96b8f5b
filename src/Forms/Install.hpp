#pragma once

/**
 * Installs the dialog layer's real message box in the log's
 * show_message_box hook.  The shell calls it once at start-up, after it
 * installed get_main_window and get_dialog_look (UIGlobals.hpp).
 */
void
InstallFormsHooks() noexcept;
