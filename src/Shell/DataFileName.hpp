#pragma once

#include <string_view>

/**
 * Does @p name stay inside the data directory: relative, with no ".."
 * component?  Input-event files travel between pilots, so their file
 * names must not reach files elsewhere.
 */
[[gnu::pure]] bool
IsDataDirectoryName(std::string_view name) noexcept;

/**
 * Is @p name a plain file name: not empty, not "." or "..", without a
 * slash, a backslash or a control character?
 */
[[gnu::pure]] bool
IsPlainDataFileName(std::string_view name) noexcept;

/**
 * Is @p name one that "TaskSave" writes: a data directory name (also
 * with "\" taken as a separator) without a control character, whose
 * last component is a stem and ".tsk" in any case?
 */
[[gnu::pure]] bool
IsTaskFileName(std::string_view name) noexcept;
