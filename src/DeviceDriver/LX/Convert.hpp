#pragma once

// A flight image of the old LX loggers turned into IGC lines: a pure
// function of the image.

#include <cstddef>
#include <cstdint>
#include <span>

class BufferedOutputStream;

namespace LX {

/**
 * @return true when the image ends with its end record; false on a
 * truncated or malformed record (what was written stays in @p out)
 */
bool
ConvertFlightToIGC(std::span<const std::uint8_t> image,
                   BufferedOutputStream &out);

/** Empty for an unknown index. */
const char *DatumName(unsigned index) noexcept;
const char *ClassName(unsigned index) noexcept;

} // namespace LX
