#pragma once

#include <cstddef>

/**
 * printf into @p size bytes; a cut text is cropped to whole UTF-8
 * characters.  Returns the length of the text written.  Nothing happens
 * for a null buffer or size 0.
 */
[[gnu::format(printf, 3, 4)]]
std::size_t
BufferPrintf(char *buffer, std::size_t size, const char *format, ...) noexcept;
