#include "UserWaypoints.hpp"
#include "CupWriter.hpp"
#include "Waypoints.hpp"
#include "Geodata/GeodataHooks.hpp"
#include "Foundation/IO/BufferedOutputStream.hpp"
#include "Foundation/IO/FileOutputStream.hpp"
#include "Foundation/OS/DataPath.hpp"
#include "Foundation/OS/FileUtil.hpp"
#include "Foundation/OS/LogFile.hpp"
#include "Foundation/OS/StatusMessage.hpp"
#include "Foundation/OS/Translation.hpp"

AllocatedPath
GetUserWaypointsPath()
{
  /* the file that LoadWaypoints() reads: an existing one in the data
     directory itself (the old place) would otherwise hide behind a new
     one in the subdirectory */
  if (auto existing = FindDataFile(FileType::WAYPOINT, "user.cup");
      !existing.IsNull() && File::Exists(existing))
    return existing;

  return GetLocalFilePath(FileType::WAYPOINT, "user.cup");
}

WaypointPtr
AppendUserWaypoint(Waypoints &waypoints, Waypoint &&wp)
{
  /* it goes into the user's file, so it is the user's waypoint (and
     stays in that file when the editor rewrites it) */
  wp.origin = Waypoint::Origin::User;

  WaypointPtr result;
  {
    const ScopeSuspendAllThreads suspend;
    result = waypoints.Append(std::move(wp));
    waypoints.Optimise();
  }

  try {
    const auto path = GetUserWaypointsPath();
    const bool empty = File::GetSize(path) == 0;

    FileOutputStream file(path, FileOutputStream::Mode::AppendOrCreate);
    BufferedOutputStream os(file);
    if (empty)
      WriteCupHeader(os);
    WriteCupWaypoint(os, *result);
    os.Flush();
    file.Commit();
  } catch (...) {
    const char *message = TranslateText("Failed to save waypoints");
    LogErrorWithMessage(std::current_exception(), message);
    /* the point looks saved but would be gone after a restart: tell the
       pilot */
    AddStatusMessage(message);
  }

  return result;
}

void
SaveUserWaypoints(const Waypoints &waypoints)
{
  const auto path = GetUserWaypointsPath();

  FileOutputStream file(path);
  BufferedOutputStream os(file);
  WriteCupFile(os, waypoints, Waypoint::Origin::User);
  os.Flush();
  file.Commit();

  LogFormat("Waypoint file '{}' saved", path);
}
