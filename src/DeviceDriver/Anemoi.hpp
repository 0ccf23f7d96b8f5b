#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

/**
 * CRC-8 with the polynomial 0x07, initial value 0, no reflection and no
 * final XOR: over a whole Anemoi frame (with its check byte) it is 0.
 */
[[gnu::pure]] std::uint8_t
AnemoiCrc8(std::span<const std::byte> data) noexcept;
