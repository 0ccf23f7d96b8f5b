#pragma once

#include <cstddef>

#include "Foundation/OS/Path.hpp"

/**
 * Reads at most size - 1 bytes of a file with one read and terminates
 * them with a NUL.
 *
 * @return false when the file cannot be opened or read
 */
bool
ReadFileToBuffer(Path path, char *buffer, std::size_t size) noexcept;

/**
 * Overwrites the beginning of an existing file with @p text; never creates
 * or truncates the file.
 *
 * @return true when every byte was written and the file was closed
 */
bool
WriteStringToExistingFile(Path path, const char *text) noexcept;
