/* The JSON reader (through a Reader, as the file readers use it). */

#include "Foundation/IO/JsonReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"

#include <boost/json/serialize.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  try {
    MemoryReader reader{data, size};
    const auto value = Json::Parse(reader);
    (void)boost::json::serialize(value);
  } catch (...) {
  }
  return 0;
}
