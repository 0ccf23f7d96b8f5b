#pragma once

#include <cstdint>
#include <string_view>

/**
 * The exclusive OR of all bytes of @p text, after one leading dollar sign
 * or exclamation mark.
 */
[[gnu::pure]] std::uint8_t
NmeaChecksum(std::string_view text) noexcept;

/**
 * Whether @p line ends with an asterisk and exactly two hexadecimal digits
 * (either case) that equal the checksum of the text before that asterisk.
 * Anything after the two digits (a blank, a carriage return) fails.
 */
[[gnu::pure]] bool
VerifyNmeaChecksum(std::string_view line) noexcept;

/**
 * Appends "*XX" (upper-case hexadecimal) with the checksum of the
 * NUL-terminated sentence in @p buffer, which must have room for three
 * more bytes.
 */
void
AppendNmeaChecksum(char *buffer) noexcept;
