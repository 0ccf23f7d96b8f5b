#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/**
 * Unsigned hexadecimal number at the start of @p text: leading blanks and
 * a "0x" prefix are allowed, the conversion stops at the first non-digit.
 * Nothing convertible gives 0; a value beyond 32 bits gives 0xffffffff.
 */
[[gnu::pure]] std::uint32_t
ParseHexUnsigned(std::string_view text) noexcept;

/**
 * Decodes pairs of hexadecimal digits (either case) into bytes.
 *
 * @throws std::invalid_argument "Hex string has wrong length." for an odd
 * length, "Invalid hex character encountered." for a non-digit
 */
std::string
ParseHexString(std::string_view text);
