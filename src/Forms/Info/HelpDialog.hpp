#pragma once

#include <string>

/** The help dialog's title: "Help", or "Help: CAPTION" cut to 99 bytes at
    a whole UTF-8 character. */
std::string
FormatHelpTitle(const char *caption);

/** Shows @p text in a modal dialog with a "Close" button. */
void
HelpDialog(const char *caption, const char *text);
