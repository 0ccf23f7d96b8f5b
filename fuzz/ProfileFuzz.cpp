/*
 * A profile file (or a plane file, which has the same lines) into a
 * profile map, then every settings loader over the map and the plane
 * reader over the same lines, as at program start.
 */

#include "FlightData/Profile/PlaneFile.hpp"
#include "FlightData/Profile/ProfileFile.hpp"
#include "FlightData/Profile/ProfileMap.hpp"
#include "FlightData/Profile/SettingsLoaders.hpp"
#include "FlightData/Settings/ComputerSettings.hpp"
#include "FlightData/Settings/UISettings.hpp"
#include "Foundation/IO/BufferedLineReader.hpp"
#include "Foundation/IO/MemoryReader.hpp"

#include "FuzzSupport.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  const std::string path = Fuzz::WriteFile("input.prf", data, size);

  ProfileMap map;
  try {
    Profile::LoadFile(map, Path{path.c_str()});
  } catch (...) {
  }

  /* large records: not on the stack */
  const auto computer = std::make_unique<ComputerSettings>();
  Profile::LoadComputerSettings(map, *computer);
  const auto ui = std::make_unique<UISettings>();
  ui->SetDefaults();
  Profile::LoadUISettings(map, *ui);

  Plane plane;
  PlaneFile::LoadFromProfile(plane, map);

  try {
    MemoryReader reader{data, size};
    BufferedLineReader lines{reader};
    Plane plane2;
    PlaneFile::ReadKeys(plane2, lines);
  } catch (...) {
  }
  return 0;
}
