#pragma once

#include <cstddef>
#include <string_view>

/*
 * Copies into fixed-size buffers.  They truncate silently and never leave
 * an incomplete UTF-8 sequence at the end.
 */

/**
 * Copies min(src.size(), size - 1) bytes and a NUL.  Returns the position
 * of the NUL; when the source was cut, the result is cropped to whole
 * characters first.  @p size must be at least 1.
 */
char *
CopyTruncateString(char *dest, std::size_t size, std::string_view src) noexcept;

/** The same for a NUL-terminated source; always crops. */
char *
CopyTruncateCString(char *dest, std::size_t size, const char *src) noexcept;

/**
 * Copies @p src like CopyTruncateString() if it is valid UTF-8 and returns
 * true; otherwise leaves @p dest untouched and returns false.
 */
bool
CopyValidatedUTF8(char *dest, std::size_t size, const char *src) noexcept;
