/*
 * The device ports file: JSON into the slot configurations; input that
 * does not start like JSON is read as the old profile-style ports file.
 */

#include "Device/Config/DevicePortsFile.hpp"
#include "Foundation/IO/JsonReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"

#include "FuzzSupport.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  std::array<DeviceConfig, NUMDEV> slots;
  for (auto &slot : slots)
    slot.Clear();

  if (size > 0 && (data[0] == '{' || data[0] == '[' || data[0] == ' ')) {
    try {
      MemoryReader reader{data, size};
      DevicePortsFromJson(Json::Parse(reader), slots);
    } catch (...) {
    }
  } else {
    const std::string path = Fuzz::WriteFile("input.prf", data, size);
    ConvertOldPortFile(Path{path.c_str()}, slots);
  }

  NormalizeComPortNames(slots, nullptr);
  return 0;
}
