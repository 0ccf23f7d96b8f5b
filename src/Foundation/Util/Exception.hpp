#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

/**
 * Joins an exception and the chain of exceptions nested in it into one
 * line, outermost first.
 */
std::string
GetFullMessage(std::exception_ptr ep,
               const char *fallback = "Unknown exception",
               const char *separator = "; ") noexcept;

std::string
GetFullMessage(const std::exception &e,
               const char *fallback = "Unknown exception",
               const char *separator = "; ") noexcept;

/**
 * A runtime error whose text is @p format with its {} placeholder replaced
 * by @p argument, cut after 511 bytes.
 */
std::runtime_error
FmtRuntimeError(std::string_view format, std::string_view argument) noexcept;
