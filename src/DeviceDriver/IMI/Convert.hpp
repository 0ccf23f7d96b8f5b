#pragma once

// The ERIXX's flight header and 16-byte fix records turned into IGC
// lines (CR LF): pure functions of the bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class BufferedOutputStream;

namespace IMI {

inline constexpr std::size_t HEADER_SIZE = 1024, FIX_SIZE = 16;

/** The recorder's flash: 24-bit addresses. */
inline constexpr std::uint32_t FLASH_SIZE = 1u << 24;

/** The fix count of the header, bounded by what the flash behind
    @p address can hold. */
std::uint32_t FixCount(std::span<const std::uint8_t, HEADER_SIZE> header,
                       std::uint32_t address) noexcept;

void WriteHeader(BufferedOutputStream &out,
                 std::span<const std::uint8_t, HEADER_SIZE> header);

/** The state carried from one fix record to the next. */
struct FixState {
  bool no_enl = false;
  unsigned satellites = 0;
  /** the time of the last fix written: events carry their kind where
      the fixes keep the high bits of the time */
  unsigned last_time = 0;
  bool have_base = false;
  std::uint8_t base[FIX_SIZE];
};

FixState MakeFixState(std::span<const std::uint8_t, HEADER_SIZE> header) noexcept;

/** Converts whole records; a record with a bad check byte is skipped. */
void ConvertFixes(BufferedOutputStream &out, FixState &state,
                  std::span<const std::uint8_t> records);

void WriteSignature(BufferedOutputStream &out,
                    std::span<const std::uint8_t, HEADER_SIZE> header);

/** The check byte of a record. */
std::uint8_t CheckByte(std::span<const std::uint8_t> record) noexcept;

/**
 * Run-length decoding: 0x00 and 0xFF are followed by a count n and stand
 * for n + 1 copies.  Nothing unless it fills @p size bytes exactly.
 */
bool Decompress(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) noexcept;

} // namespace IMI
