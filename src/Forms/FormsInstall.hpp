#pragma once

/**
 * Installs the dialog layer's real message box in the log's
 * show_message_box hook, the markdown parser in parse_rich_text_markup
 * the help dialog in DataFieldEditors::show_help and the text entry in
 * DataFieldEditors::text_entry and password_entry_dialog.  The shell calls it once at start-up on the UI
 * thread, after it installed get_main_window, get_dialog_look and
 * get_input_mode (UIGlobals.hpp).  A message box asked for on another
 * thread is not shown (a modal loop runs only on the UI thread): its
 * text is logged and the result is 3, as for a box closed without a
 * button.
 */
void
InstallFormsHooks() noexcept;

/** Puts every hook InstallFormsHooks() set back to its default (tests). */
void
UninstallFormsHooks() noexcept;
