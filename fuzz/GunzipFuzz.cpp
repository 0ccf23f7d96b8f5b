/*
 * The gzip reader (and raw deflate when the first byte is odd), read to
 * the end in small pieces; a zip bomb must stop at the cap, not exhaust
 * memory.
 */

#include "Foundation/IO/GunzipReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"

#include "FuzzSupport.hpp"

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
    Fuzz::Drain(reader);
  } catch (...) {
  }
  return 0;
}
