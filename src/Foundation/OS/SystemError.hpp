#pragma once

#include <fmt/format.h>

#include <system_error>
#include <utility>

/*
 * System errors.  The message is the given text, ": " and the system's
 * description of the code (strerror), for example
 * "Failed to write to x: No space left on device".
 */

/** From the calling thread's errno, in the generic category. */
[[gnu::cold]] std::system_error
MakeErrno(const char *text) noexcept;

[[gnu::cold]] std::system_error
MakeErrno(int code, const char *text) noexcept;

/** From the calling thread's last system error (errno), system category. */
[[gnu::cold]] std::system_error
MakeLastError(const char *text) noexcept;

[[gnu::cold]] std::system_error
MakeLastError(int code, const char *text) noexcept;

/** From the calling thread's last socket error (errno), system category. */
[[gnu::cold]] std::system_error
MakeSocketError(const char *text) noexcept;

[[gnu::cold]] std::system_error
MakeSocketError(int code, const char *text) noexcept;

[[gnu::cold]] std::system_error
VFormatSystemError(int code, fmt::string_view format,
                   fmt::format_args args) noexcept;

/**
 * A system error (system category) whose text is @p format with its
 * arguments, cut after 511 bytes, for example
 * FormatSystemError(errno, "Failed to write to {}", path).
 */
template<typename... Args>
[[gnu::cold]] std::system_error
FormatSystemError(int code, fmt::format_string<Args...> format,
                  Args &&...args) noexcept
{
  return VFormatSystemError(code, format, fmt::make_format_args(args...));
}
