#include "LocationMarks.hpp"

#include "Foundation/Geo/GeoPoint.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/Time/BrokenDateTime.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "GeodataTypes/Waypoint.hpp"
#include "Geodata/Waypoint/UserWaypoints.hpp"
#include "Geodata/Waypoint/Waypoints.hpp"

#include <fmt/format.h>

#include <exception>

namespace {

/* the factor the file format has always used */
constexpr double RAD_TO_DEG = 57.2957795131;

} // namespace

void
WriteMarkToFile(Path path, const GeoPoint &location,
                const BrokenDateTime &utc) noexcept
try {
  FileOutputStream file(path, FileOutputStream::Mode::AppendOrCreate);
  BufferedOutputStream out(file);
  out.Format("{:02}.{:02}.{:04}\t{:02}:{:02}:{:02}\tLon:{:f}\tLat:{:f}\n",
             unsigned(utc.day), unsigned(utc.month), unsigned(utc.year),
             unsigned(utc.hour), unsigned(utc.minute), unsigned(utc.second),
             location.longitude.Radians() * RAD_TO_DEG,
             location.latitude.Radians() * RAD_TO_DEG);
  out.Flush();
  file.Commit();
} catch (...) {
  LogError(std::current_exception());
}

void
WriteMarkToFile(const GeoPoint &location, const BrokenDateTime &utc) noexcept
{
  WriteMarkToFile(MakeLocalPath(MARKS_FILE_NAME), location, utc);
}

WaypointPtr
DropMark(Waypoints &waypoints, const GeoPoint &location,
         std::optional<double> elevation, const BrokenDateTime &file_utc,
         const BrokenDateTime *utc)
{
  WriteMarkToFile(location, file_utc);

  Waypoint wp(location);
  wp.type = Waypoint::Type::Marker;
  wp.name = "Marker";
  if (utc != nullptr)
    wp.name += fmt::format(" {:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z",
                           unsigned(utc->year), unsigned(utc->month),
                           unsigned(utc->day), unsigned(utc->hour),
                           unsigned(utc->minute), unsigned(utc->second));
  if (elevation)
    wp.SetElevation(*elevation, ElevationSource::Terrain);
  return AppendUserWaypoint(waypoints, std::move(wp));
}

void
RemoveMarks(Waypoints &waypoints)
{
  const ScopeSuspendAllThreads suspend;
  waypoints.RemoveMarkers();
}
