#pragma once

#include "Foundation/OS/Path.hpp"

#include <cstdint>
#include <string_view>

struct WaypointFactory;
class Waypoints;
class Reader;
class OperationEnvironment;

enum class WaypointFileType : uint8_t {
  UNKNOWN = 0,
  WINPILOT = 1,
  SEEYOU = 2,
  SEEYOU_CUPX = 3,
  ZANDER = 4,
  OZI_EXPLORER = 5,
  FS = 6,
  COMPE_GPS = 7,
};

/**
 * The format of a waypoint file by its name (ignoring case) and, for
 * ".wpt", by its first 4096 bytes.  A ".wpt" file that cannot be read is
 * UNKNOWN.
 */
WaypointFileType
DetectWaypointFileType(Path path) noexcept;

/**
 * Reads a waypoint file into the database (the caller runs Optimise()).
 * Lines or rows that cannot be read are skipped and logged.
 *
 * @throws std::runtime_error "Unrecognised waypoint file", "Failed to
 * read POINTS.CUP from CUPX archive", the errors of the file layer and of
 * the text decoder
 */
void
ReadWaypointFile(Path path, Waypoints &waypoints,
                 const WaypointFactory &factory, OperationEnvironment &env);

/**
 * The common part, also for entries of the map file: reads a stream of
 * @p size bytes (0 if unknown) of the given type.  @p source_name names
 * the file in log lines.
 */
void
ReadWaypointFile(Reader &reader, WaypointFileType type, uint64_t size,
                 Waypoints &waypoints, const WaypointFactory &factory,
                 OperationEnvironment &env, std::string_view source_name = {});
