#pragma once

#include <string_view>

/**
 * Opens a file or a link with the desktop's default application: starts
 * "xdg-open" (found on PATH) with the target as its only argument,
 * without a shell, and does not wait for it (a thread of its own reaps
 * it).  xdg-open reports its own errors later.
 *
 * Refused (false, nothing started): a target holding a control
 * character; a plain path or a "file://" target unless it names an
 * existing regular file that is not executable and not a ".desktop"
 * file, since opening those would run them; a "file://" target on
 * another host.
 *
 * @return true when xdg-open was started
 */
bool
OpenWithShell(std::string_view target) noexcept;

/**
 * Whether OpenWithShell() would pass @p target on to xdg-open (the
 * checks above, without starting anything).
 */
bool
IsSafeToOpen(std::string_view target) noexcept;
