#pragma once

// The byte frames of the binary airband radios, as plain functions so
// that their checksums and frequency codes can be checked on their own.

#include "Foundation/Util/RadioFrequency.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace KRT2 {

inline constexpr std::uint8_t STX = 0x02, ACK = 0x06, NAK = 0x15;
inline constexpr std::uint8_t ACTIVE = 'U', STANDBY = 'R', SWAP = 'C';

/**
 * The 13-byte frequency frame: STX, @p kind, MHz, channel (kHz within the
 * MHz / 5), the name (characters from 32 upwards, at most 8, padded with
 * blanks), MHz XOR channel.
 */
std::array<std::uint8_t, 13>
EncodeFrequency(std::uint8_t kind, RadioFrequency frequency,
                const char *name) noexcept;

/** The stored frequency of MHz and channel, or the null frequency when it
    is not a channel from 118.000 to 136.995 MHz. */
RadioFrequency
DecodeFrequency(std::uint8_t mhz, std::uint8_t channel) noexcept;

} // namespace KRT2

namespace ATR833 {

inline constexpr std::uint8_t STX = 0x02, SYNC = 0x72;

/** STX, SYNC, @p id, the payload with each 0x02 doubled, the check. */
std::vector<std::uint8_t>
EncodeFrame(std::uint8_t id, std::span<const std::uint8_t> payload);

/** Frequency frames carry MHz and channel (kHz within the MHz / 5). */
std::array<std::uint8_t, 2>
EncodeChannel(RadioFrequency frequency) noexcept;

/** The frequency of MHz and channel, null when it is not a valid one. */
RadioFrequency
DecodeChannel(std::uint8_t mhz, std::uint8_t channel) noexcept;

} // namespace ATR833

namespace AR62xx {

/** CRC-16/BUYPASS: polynomial 0x8005, start 0, MSB first, no XOR out. */
std::uint16_t
Crc(std::span<const std::uint8_t> data) noexcept;

/**
 * The radio's 16-bit code of a frequency in kHz: 6.25 kHz steps above
 * 118 MHz with the low four bits replaced by the channel within the
 * 100 kHz block.  Anything outside 118000…136999 kHz gives 0.
 */
std::uint16_t
EncodeFrequency(unsigned khz) noexcept;

/** The frequency in kHz of a code. */
unsigned
DecodeFrequency(std::uint16_t code) noexcept;

/** The 10-byte set-frequencies frame. */
std::array<std::uint8_t, 10>
EncodeSetFrequencies(unsigned active_khz, unsigned standby_khz) noexcept;

} // namespace AR62xx
