#pragma once

// The CRC-16 table of the polynomial 0x1021 (most significant bit
// first), shared by the recorder and traffic protocols.  Each protocol
// has its own update step.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace CRC16 {

constexpr std::array<std::uint16_t, 256>
MakeTable() noexcept
{
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t crc = std::uint16_t(i << 8);
    for (unsigned bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) != 0
        ? std::uint16_t((crc << 1) ^ 0x1021)
        : std::uint16_t(crc << 1);
    table[i] = crc;
  }
  return table;
}

inline constexpr auto table = MakeTable();

/** CRC-16/XMODEM (and the CCITT variants with another start value). */
constexpr std::uint16_t
UpdateXModem(std::uint16_t crc, std::uint8_t byte) noexcept
{
  return std::uint16_t((crc << 8) ^ table[((crc >> 8) ^ byte) & 0xff]);
}

constexpr std::uint16_t
XModem(std::span<const std::uint8_t> data, std::uint16_t crc = 0) noexcept
{
  for (const auto b : data)
    crc = UpdateXModem(crc, b);
  return crc;
}

/** The GDL90 data link's step: the byte goes in after the table. */
constexpr std::uint16_t
UpdateGDL90(std::uint16_t crc, std::uint8_t byte) noexcept
{
  return std::uint16_t(table[crc >> 8] ^ (crc << 8) ^ byte);
}

constexpr std::uint16_t
GDL90(std::span<const std::uint8_t> data) noexcept
{
  std::uint16_t crc = 0;
  for (const auto b : data)
    crc = UpdateGDL90(crc, b);
  return crc;
}

} // namespace CRC16
