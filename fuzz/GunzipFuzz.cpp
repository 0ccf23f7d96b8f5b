/*
 * The gzip reader (and raw deflate when the first byte is odd), read to
 * the end in small pieces; a zip bomb must stop at the cap, not exhaust
 * memory.
 */

#include "Foundation/IO/GunzipReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  if (size == 0)
    return 0;

  const bool raw = data[0] & 1;
  MemoryReader source{data + 1, size - 1};
  try {
    GunzipReader reader{source, raw};
    std::array<std::byte, 4096> buffer;
    std::size_t total = 0;
    while (total < (16u << 20)) {
      const std::size_t n = reader.Read(buffer);
      if (n == 0)
        break;
      total += n;
    }
  } catch (...) {
  }
  return 0;
}
