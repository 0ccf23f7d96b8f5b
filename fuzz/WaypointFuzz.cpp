/*
 * One waypoint file format (chosen when the target is built) through
 * the reader the program uses for it.  WAYPOINT_SUFFIX names the file
 * suffix: the container formats (.cupx) are read from a file.
 */

#include "Geodata/Waypoint/Factory.hpp"
#include "Geodata/Waypoint/WaypointReader.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"
#include "Foundation/IO/MemoryReader.hpp"
#include "Foundation/OS/NullOperationEnvironment.hpp"

#include "FuzzSupport.hpp"

#include <cstddef>
#include <cstdint>

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
  Waypoints waypoints;
  const WaypointFactory factory{Waypoint::Origin::Primary};
  NullOperationEnvironment env;

  try {
    if constexpr (WAYPOINT_FROM_FILE) {
      const std::string path = Fuzz::WriteFile("input" WAYPOINT_SUFFIX, data, size);
      ReadWaypointFile(Path{path.c_str()}, waypoints, factory, env);
    } else {
      MemoryReader reader{data, size};
      ReadWaypointFile(reader, WAYPOINT_TYPE, size, waypoints, factory, env,
                       "input" WAYPOINT_SUFFIX);
    }
  } catch (...) {
  }
  waypoints.Optimise();
  return 0;
}
