#pragma once

#include <fmt/format.h>

#include <exception>
#include <string_view>

/** Writes one line to the log; never fails towards the caller. */
void
LogString(std::string_view text) noexcept;

/** printf-style; the line is cut after 258 characters. */
[[gnu::format(printf, 1, 2)]]
void
LogPrintf(const char *format, ...) noexcept;

void
LogVFormat(fmt::string_view format, fmt::format_args args) noexcept;

/** {}-style; no length limit. */
template<typename... Args>
void
LogFormat(fmt::format_string<Args...> format, Args &&...args) noexcept
{
  LogVFormat(format, fmt::make_format_args(args...));
}

/** Logs the exception with all its nested messages. */
void
LogError(std::exception_ptr ep) noexcept;

void
LogErrorWithMessage(std::exception_ptr ep, const char *message) noexcept;
