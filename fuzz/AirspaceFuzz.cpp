/*
 * Airspace files (OpenAir and TNP; the parser tells them apart) into a
 * store that is then indexed, as at program start.
 */

#include "Geodata/Airspace/AirspaceParser.hpp"
#include "Geodata/Airspace/Airspaces.hpp"
#include "Foundation/IO/BufferedReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  Airspaces airspaces;
  MemoryReader reader{data, size};
  try {
    BufferedReader buffered{reader};
    AirspaceParser::Parse(airspaces, buffered, [](std::exception_ptr) {});
  } catch (...) {
  }
  airspaces.Optimise();
  return 0;
}
