#pragma once

#include <string_view>

/** The transponder code value that means "no code". */
inline constexpr unsigned NO_TRANSPONDER_CODE_VALUE = 4096;

/**
 * A squawk: exactly four octal digits followed by the end of the text or a
 * blank or control character (byte 0x20 or less).
 *
 * @return the value 0..4095, or NO_TRANSPONDER_CODE_VALUE (4096) for
 * anything else
 */
[[gnu::pure]] unsigned
ParseTransponderCode(std::string_view text) noexcept;
