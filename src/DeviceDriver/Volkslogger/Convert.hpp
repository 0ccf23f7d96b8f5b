#pragma once

// The Volkslogger's binary flight record turned into an IGC file: a pure
// function of the downloaded bytes.

#include <cstddef>
#include <cstdint>
#include <span>

class BufferedOutputStream;

namespace Volkslogger {

/**
 * Writes the header, the declaration, the fixes and the events (lines
 * end with CR LF).
 *
 * @return the length of the signed part of @p data, 0 on a format error
 * (then part of the file may have been written)
 */
std::size_t
ConvertFlight(BufferedOutputStream &out, std::span<const std::uint8_t> data,
              bool optional_headers);

/** The first @p data bytes as G records. */
void
WriteGRecords(BufferedOutputStream &out, std::span<const std::uint8_t> data);

/** The ISA altitude of a 12-bit pressure count; 0 for the count 0. */
long
PressureAltitude(unsigned count) noexcept;

/** The engine noise level of the raw byte, at most 999. */
unsigned
EngineNoiseLevel(unsigned raw) noexcept;

} // namespace Volkslogger
